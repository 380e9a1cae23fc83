#include "dialogs/LabelDialog.h"

#include "ui/GtkSeam.h"
#include "ui/uReport.h"
#include "dialogs/Controls.h"
#include "dialogs/AccessibleNames.h"

namespace qm {

namespace {

// Whether Enter in any entry (spin buttons and combo entries included)
// presses the default button.
void ActivateDefaultFromEntries(Gtk::Widget& w, bool activates = true) {
    if (auto* entry = dynamic_cast<Gtk::Entry*>(&w))
        entry->set_activates_default(activates);
    if (auto* box = dynamic_cast<Gtk::Container*>(&w))
        for (Gtk::Widget* child : box->get_children())
            ActivateDefaultFromEntries(*child, activates);
}

} // namespace

// What the controls' signals reach: the dialog while it lives. Each
// connection holds a reference, so a signal of a list that outlives the
// dialog finds it gone rather than freed.
struct TDialogForm::TStripWatch {
    TDialogForm* Self;
    int Refs = 1;
    static void Unref(gpointer data, GClosure* = nullptr) {
        auto* w = static_cast<TStripWatch*>(data);
        if (--w->Refs == 0) delete w;
    }
    static void Changed(gpointer data) {
        if (TDialogForm* self = static_cast<TStripWatch*>(data)->Self) self->QueueStrip();
    }
    void Connect(gpointer instance, const char* signal) {
        ++Refs;
        g_signal_connect_data(instance, signal, G_CALLBACK(Changed), this, &TStripWatch::Unref, G_CONNECT_SWAPPED);
    }
    // Every control below w: edits, spin edits, combo boxes, check boxes
    // and the rows of lists.
    void Watch(GtkWidget* w) {
        if (GTK_IS_EDITABLE(w)) Connect(w, "changed");
        else if (GTK_IS_COMBO_BOX(w)) Connect(w, "changed");
        else if (GTK_IS_TOGGLE_BUTTON(w)) Connect(w, "toggled");
        if (GTK_IS_SPIN_BUTTON(w)) Connect(w, "value-changed");
        if (GTK_IS_TREE_VIEW(w))
            if (GtkTreeModel* m = gtk_tree_view_get_model(GTK_TREE_VIEW(w)))
                for (const char* sig : {"row-inserted", "row-deleted", "row-changed"}) Connect(m, sig);
        if (GTK_IS_CONTAINER(w))
            gtk_container_forall(GTK_CONTAINER(w), [](GtkWidget* c, gpointer self) {
                static_cast<TStripWatch*>(self)->Watch(c);
            }, this);
    }
};

TDialogForm::~TDialogForm() {
    FStripIdle.disconnect();
    if (FWatch) {
        FWatch->Self = nullptr;
        TStripWatch::Unref(FWatch);
    }
}

void TDialogForm::CreateStrip() {
    if (FStrip || !StripBuild()) return;
    Gtk::Box* area = get_content_area();
    // Watched before the strip joins, so its own toggle is not.
    FWatch = new TStripWatch{this};
    FWatch->Watch(GTK_WIDGET(area->gobj()));
    std::vector<Gtk::Widget*> chain = area->get_children();
    FStrip = std::make_unique<TPreviewStrip>();
    area->pack_start(*FStrip, false, false);
    // Tab reaches the strip's toggle after the dialog's own controls, its
    // buttons included.
    GList* order = nullptr;
    for (Gtk::Widget* w : chain)
        if (w->get_visible()) order = g_list_append(order, w->gobj());
    order = g_list_append(order, FStrip->gobj());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    gtk_container_set_focus_chain(GTK_CONTAINER(area->gobj()), order);
#pragma GCC diagnostic pop
    g_list_free(order);
    // The controls keep the room their layout gives them; the window grows
    // by the strip.
    get_size_request(FBaseWidth, FBaseHeight);
    FStrip->signal_shown_changed().connect(sigc::mem_fun(*this, &TDialogForm::FitStrip));
    FitStrip();
    UpdateStrip();
}

void TDialogForm::FitStrip() {
    if (!FStrip || FBaseHeight < 0) return;
    int minimum = 0, natural = 0;
    FStrip->get_preferred_height(minimum, natural);
    set_size_request(FBaseWidth, FBaseHeight + natural + get_content_area()->get_spacing());
}

void TDialogForm::QueueStrip() {
    if (!FStrip || FStripIdle.connected()) return;
    // Before the next frame is drawn; one snapshot for a burst of changes
    // (a list rebuilt row by row).
    FStripIdle = Glib::signal_idle().connect([this] {
        UpdateStrip();
        return false;
    }, Glib::PRIORITY_HIGH_IDLE);
}

void TDialogForm::UpdateStrip() {
    if (!FStrip) return;
    TStripBuild build;
    try {
        const TPeekControls peek;
        build = StripBuild();
    } catch (const std::exception& e) {
        const std::string message = e.what();
        build = [message](TfrxReport&) -> std::size_t { throw Exception(message); };
    }
    FStrip->Update(std::move(build));
}

TDialogForm::TDialogForm(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder)
    : TModalForm(obj, builder) {
    // Every edit of a label dialog prints as one line of a label.
    MakeEntriesSingleLine(*this);
    ExposeInReadingOrder(*this);
    // Screen readers name every edit by its caption, whatever the dialog.
    signal_show().connect([this] { NameControlsByCaptions(*this); });
    // The strip under the controls, once the dialog's own class is complete.
    signal_show().connect([this] { CreateStrip(); }, false);
}

void TDialogForm::FocusControl(const std::string& name) { Control(name).grab_focus(); }

bool TDialogForm::Passed(const std::optional<TRefusal>& refusal) {
    if (!refusal)
        return true;
    if (!refusal->Message.empty())
        Ui().ShowMessage(refusal->Message);
    FocusControl(refusal->Control);
    return false;
}

std::uint64_t TDialogForm::ReportShowCount() const { return frxReport().ShowCount(); }

bool TDialogForm::ReportLeftUnused(std::uint64_t mark) const {
    const TfrxReport& report = frxReport();
    return report.ShowCount() != mark && !report.Delivered();
}

void TDialogForm::KeepOpenOnEscape() {
    // Escape is bound to the dialog's "close" signal, whose own handler ends
    // the dialog; stopping the emission keeps it open.
    g_signal_connect(gobj(), "close", G_CALLBACK(+[](GtkDialog* d, gpointer) {
                         g_signal_stop_emission_by_name(d, "close");
                     }), nullptr);
}

void TDialogForm::SetTabOrder(const std::string& container, std::initializer_list<Gtk::Widget*> order) {
    GList* chain = nullptr;
    for (Gtk::Widget* w : order)
        chain = g_list_append(chain, w->gobj());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    gtk_container_set_focus_chain(GTK_CONTAINER(Control(container).gobj()), chain);
#pragma GCC diagnostic pop
    g_list_free(chain);
}

void TDialogForm::WireButtons(const std::function<void()>& onOk) {
    Get<Gtk::Button>("btn_Ok").signal_clicked().connect(onOk);
    SetOkDefault(true);
    Get<Gtk::Button>("btn_Cancel").signal_clicked().connect([this] { EndModal(mrCancel); });
}

void TDialogForm::SetOkDefault(bool isDefault) {
    auto& ok = Get<Gtk::Button>("btn_Ok");
    if (isDefault) {
        ok.set_can_default(true);
        set_default(ok);
    } else {
        unset_default();
        ok.set_can_default(false);
        // Nor does it become the default while it has the focus; Enter on
        // the focused button still presses it, as on any button.
        ok.set_receives_default(false);
    }
    ActivateDefaultFromEntries(*get_content_area(), isDefault);
}

} // namespace qm
