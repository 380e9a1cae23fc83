// Every edit and spin edit of a dialog has its caption as its accessible name,
// whatever the dialog: given once, by the dialog base, when a dialog shows.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dialogs/LabelDialog.h"
#include "dialogs/uFiber_3MDrawer.h"
#include "dialogs/uFiber_IFC.h"
#include "dialogs/uFiber_Tails.h"
#include "gui/GuiTest.h"

namespace qm {
namespace {

// Captions in every arrangement the dialogs use.
const char* kLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="GtkDialog" id="TNamesDialog">
    <child internal-child="vbox">
      <object class="GtkBox">
        <property name="visible">True</property>
        <property name="orientation">vertical</property>
        <child>
          <object class="GtkGrid">
            <property name="visible">True</property>
            <child>
              <object class="GtkLabel"><property name="visible">True</property>
                <property name="label">Site _A</property><property name="use_underline">True</property>
                <property name="mnemonic_widget">edt_A</property></object>
              <packing><property name="left_attach">0</property><property name="top_attach">0</property></packing>
            </child>
            <child>
              <object class="GtkEntry" id="edt_A"><property name="visible">True</property></object>
              <packing><property name="left_attach">1</property><property name="top_attach">0</property></packing>
            </child>
            <child>
              <object class="GtkLabel" id="lbl_B"><property name="visible">True</property>
                <property name="label">Site B:</property></object>
              <packing><property name="left_attach">0</property><property name="top_attach">1</property></packing>
            </child>
            <child>
              <object class="GtkEntry" id="edt_B"><property name="visible">True</property></object>
              <packing><property name="left_attach">1</property><property name="top_attach">1</property></packing>
            </child>
            <child>
              <object class="GtkLabel"><property name="visible">True</property>
                <property name="label">Count</property></object>
              <packing><property name="left_attach">0</property><property name="top_attach">2</property></packing>
            </child>
            <child>
              <object class="GtkSpinButton" id="spin_Count"><property name="visible">True</property></object>
              <packing><property name="left_attach">1</property><property name="top_attach">2</property></packing>
            </child>
            <child>
              <object class="GtkLabel"><property name="visible">True</property>
                <property name="label">Shelf</property></object>
              <packing><property name="left_attach">2</property><property name="top_attach">0</property></packing>
            </child>
            <child>
              <object class="GtkSpinButton" id="spin_Below"><property name="visible">True</property></object>
              <packing><property name="left_attach">2</property><property name="top_attach">1</property></packing>
            </child>
          </object>
        </child>
        <child>
          <object class="GtkBox">
            <property name="visible">True</property>
            <child><object class="GtkLabel"><property name="visible">True</property>
              <property name="label">Node ID</property></object></child>
            <child><object class="GtkEntry" id="edt_Node"><property name="visible">True</property></object></child>
          </object>
        </child>
        <child>
          <object class="GtkFrame">
            <property name="visible">True</property>
            <property name="label">Distance</property>
            <child>
              <object class="GtkBox">
                <property name="visible">True</property>
                <child><object class="GtkEntry" id="edt_Dist"><property name="visible">True</property></object></child>
                <child><object class="GtkLabel"><property name="visible">True</property>
                  <property name="label">km</property></object></child>
              </object>
            </child>
          </object>
        </child>
        <child>
          <object class="GtkFrame">
            <property name="visible">True</property>
            <child><object class="GtkEntry" id="edt_Cable"><property name="visible">True</property></object></child>
            <child type="label">
              <object class="GtkCheckButton"><property name="visible">True</property>
                <property name="label">_Cable Info</property><property name="use_underline">True</property></object>
            </child>
          </object>
        </child>
        <child>
          <object class="GtkLabel"><property name="visible">True</property>
            <property name="label">_Route</property><property name="use_underline">True</property>
            <property name="mnemonic_widget">cb_Route</property></object>
        </child>
        <child>
          <object class="GtkComboBoxText" id="cb_Route">
            <property name="visible">True</property><property name="has_entry">True</property>
            <child internal-child="entry"><object class="GtkEntry" id="cb_Route-entry"/></child>
          </object>
        </child>
        <child>
          <object class="GtkLabel"><property name="visible">True</property>
            <property name="label">_Size</property><property name="use_underline">True</property>
            <property name="mnemonic_widget">cb_Size</property></object>
        </child>
        <child>
          <object class="GtkComboBoxText" id="cb_Size">
            <property name="visible">True</property><property name="active">1</property>
            <items><item>9mm</item><item>12mm</item></items>
          </object>
        </child>
        <child>
          <object class="GtkEntry" id="edt_Find"><property name="visible">True</property>
            <property name="placeholder_text">Search term</property></object>
        </child>
        <child>
          <object class="GtkEntry" id="edt_Named"><property name="visible">True</property></object>
        </child>
      </object>
    </child>
  </object>
</interface>
)";

// Adds nothing to TDialogForm, so the names found in the test can only come from the base class
// and the layout. A type of its own is needed for CreateForm.
class TNamesDialog : public TDialogForm {
public:
    using TDialogForm::TDialogForm;
};

// Reads the name from the control's accessible object, which is where assistive programs get it,
// and not from the caption in the layout.
std::string NameOf(Gtk::Widget& w) { return w.get_accessible()->get_name(); }

// The label a control is named by, for screen readers ("" when none).
std::string LabelledBy(Gtk::Widget& w) {
    // The call hands over a reference to the set, which is released below. The relation and its
    // targets are only borrowed from the set, so the name is copied into a std::string before the
    // release.
    AtkRelationSet* set = atk_object_ref_relation_set(w.get_accessible()->gobj());
    std::string name;
    // Without such a relation the name stays empty. Where there are several labels, only the first
    // is looked at.
    if (AtkRelation* r = atk_relation_set_get_relation_by_type(set, ATK_RELATION_LABELLED_BY)) {
        GPtrArray* targets = atk_relation_get_target(r);
        if (targets->len > 0) name = atk_object_get_name(ATK_OBJECT(g_ptr_array_index(targets, 0)));
    }
    g_object_unref(set);
    return name;
}

// Walks the widget tree depth first and adds each entry to out, which is not cleared. Spin buttons
// are found too, since Gtk::SpinButton derives from Gtk::Entry, and so is the entry inside an
// editable combo box, because the combo box is a container. A drop-down list without an entry adds
// nothing.
void CollectEntries(Gtk::Widget& w, std::vector<Gtk::Entry*>& out) {
    if (auto* e = dynamic_cast<Gtk::Entry*>(&w)) out.push_back(e);
    if (auto* c = dynamic_cast<Gtk::Container*>(&w))
        for (Gtk::Widget* child : c->get_children()) CollectEntries(*child, out);
}

TEST(AccessibleNames, EveryEditIsNamedByTheCaptionBesideIt) {
    // Registers the layout under the path the dialogs' layouts are loaded from, so CreateForm
    // finds it like one of the program's own. It has to come before CreateForm, and being declared
    // first it is also unregistered after the dialog is gone.
    test::TTestResource layout("/org/quillmark/ui", {{"uNamesDialog.ui", kLayout}});
    ASSERT_TRUE(layout.Ok());
    std::unique_ptr<TNamesDialog> d = CreateForm<TNamesDialog>("uNamesDialog", "TNamesDialog");
    // Set before show(), because the names are given when the dialog shows: this control must
    // already have one by then to prove that it is left alone.
    d->Get<Gtk::Entry>("edt_Named").get_accessible()->set_name("Kept");
    d->show();
    // An empty LabelledBy means that the relation is not checked for that control, not that it
    // must be absent.
    struct TCase { const char* Control; const char* Name; const char* LabelledBy; };
    // The name is the caption tidied up: "Site _A" loses its mnemonic underscore and "Site B:" its
    // colon, while the label that edt_B points to keeps the colon in its own name. spin_Below has
    // edt_B to its left, which is no label, so the "Shelf" above it is used. edt_Dist must not
    // take the "km" that follows it, and cb_Size must not be called "12mm", its active item.
    const TCase cases[] = {
        {"edt_A", "Site A", "Site A"},          // the label that names it (its mnemonic widget)
        {"edt_B", "Site B", "Site B:"},         // the grid cell to its left
        {"spin_Count", "Count", "Count"},
        {"spin_Below", "Shelf", "Shelf"},       // the grid cell above it
        {"edt_Node", "Node ID", "Node ID"},     // the label before it in a box
        {"edt_Dist", "Distance", ""},           // the group box around it
        {"edt_Cable", "Cable Info", ""},        // the group box's check-box heading
        {"cb_Route-entry", "Route", ""},        // an editable combo box's entry, where the caret is
        {"cb_Size", "Size", "Size"},            // a drop-down list by its caption, not its current item
        {"edt_Find", "Search term", ""},        // its placeholder
        {"edt_Named", "Kept", ""},              // a name of its own stays
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Control);
        // Looks the control up by its id in the layout, whatever its type, so entries, spin
        // buttons and combo boxes share one loop.
        Gtk::Widget& w = d->Control(c.Control);
        EXPECT_EQ(NameOf(w), c.Name);
        if (*c.LabelledBy) {
            EXPECT_EQ(LabelledBy(w), c.LabelledBy);
        }
    }
    // A neighbour label now names its control: its mnemonic reaches it too.
    EXPECT_EQ(d->Get<Gtk::Label>("lbl_B").get_mnemonic_widget(), &d->Control("edt_B"));
    // Shown again (controls added meanwhile): the names stay as they are.
    d->hide();
    // The new text makes a second naming visible: if showing the dialog again worked the names out
    // afresh, edt_B would now be called "Changed" and not "Site B".
    d->Get<Gtk::Label>("lbl_B").set_text("Changed");
    d->show();
    EXPECT_EQ(NameOf(d->Control("edt_B")), "Site B");
    d->hide();
}

// The label dialogs, as the side bar opens them.
TEST(AccessibleNames, TheLabelDialogsNameEveryEdit) {
    // Create is a function, so each dialog is built only when its turn comes and is gone before
    // the next. It returns the base type, which lets one loop handle dialogs of different classes.
    // Names need not be complete: edits left out of it are still required to have some name.
    struct TCase {
        const char* Dialog;
        std::function<std::unique_ptr<TDialogForm>()> Create;
        std::map<std::string, std::string> Names;   // some of them, by control
    };
    // Where a caption occurs more than once in a dialog, the name also carries the heading of its
    // group, so that the two can be told apart by ear: "Rack, End A" and "Rack, End B", or
    // "Fibers, Cable Info" and "Fibers, End Point Info". A caption such as "Drawer No" stands
    // alone. The headings' own controls, such as GroupBox2 and hdr_EndA, are expected to be named
    // as well.
    const TCase cases[] = {
        {"3M drawer", [] { return std::unique_ptr<TDialogForm>(TFiber_3MDrawer::Create()); },
         {{"edt_StacA", "StacA"}, {"edt_StacB", "StacB"}, {"spin_CableID", "Cable ID"},
          {"cb_Fibers-entry", "Fibers, Cable Info"}, {"edt_RemStac", "Remote Stac"}, {"spin_RemStartFib", "Start Fiber"},
          {"spin_RemFibers", "Fibers, End Point Info"}, {"jce_Distance", "Distance"}, {"spin_DrawerNo", "Drawer No"},
          {"cb_Route", "Route"}, {"GroupBox2", "End Point Info"}}},
        {"tails", [] { return std::unique_ptr<TDialogForm>(TFiber_Tails::Create()); },
         {{"edt_Traffic", "Traffic Name"}, {"edt_SysSys", "System Side"}, {"edt_SysRem", "Remote Side, System Tails"},
          {"edt_3MRem", "Remote Side, 3M Labels"}, {"edt_EquipType", "Equip Type"}, {"cb_FirstPort", "First Port"},
          {"grp_Traffic", "Traffic Info"}}},
        {"IFC cable", [] { return std::unique_ptr<TDialogForm>(TFiber_IFC::Create()); },
         {{"edt_RackA", "Rack, End A"}, {"edt_RackB", "Rack, End B"}, {"spin_ShelfA", "Shelf, End A"},
          {"spin_ShelfB", "Shelf, End B"}, {"cb_FaceA", "Face Plate, End A"}, {"cb_FaceB", "Face Plate, End B"},
          {"spin_TFNo", "TF No"}, {"cb_Route", "Route"}, {"hdr_EndA", "End A"}, {"hdr_EndB", "End B"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Dialog);
        std::unique_ptr<TDialogForm> d = c.Create();
        // The names are given on showing, so the controls are collected and read only after this
        // call.
        d->show();
        std::vector<Gtk::Entry*> entries;
        CollectEntries(*d, entries);
        // Without any entries the loop below would check nothing and still pass, for instance if
        // the walk no longer reached into the dialog's containers.
        ASSERT_FALSE(entries.empty());
        // A broad check over whatever edits the dialog has, so one added later without a caption
        // fails here without any change to the table. The message prints the control's id from the
        // layout, as an unnamed control could not be recognised otherwise.
        for (Gtk::Entry* e : entries)
            EXPECT_NE(NameOf(*e), "") << gtk_buildable_get_name(GTK_BUILDABLE(e->gobj()));
        // The exact names, by control id. This also covers controls that the walk does not
        // collect, such as group boxes and headings.
        for (const auto& [control, name] : c.Names) EXPECT_EQ(NameOf(d->Control(control)), name) << control;
        d->hide();
    }
}

} // namespace
} // namespace qm
