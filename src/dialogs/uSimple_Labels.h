// The simple labels dialog: free texts pasted from the clipboard into a list,
// one label per text on 9 mm or 12 mm tape, with a code of its text before
// it when one is chosen. It keeps no record: every opening starts with an
// empty list; only the code's choice is kept from one opening to the next.
//
// The list is filled and trimmed through its context menu (right click, the
// Menu key or Shift+F10): "Paste" appends the clipboard's text line by line,
// "Delete Selected" removes the selected texts. The clipboard is only ever
// asked asynchronously, so a program that holds the clipboard and never
// answers cannot stop the dialog.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/Controls.h"
#include "dialogs/LabelDialog.h"

namespace qm {

class TSimple_Labels : public TLabelDialogNoRec<TSimple_Labels> {
public:
    static constexpr const char* kUnitName = "uSimple_Labels";
    static constexpr const char* kClassName = "TSimple_Labels";
    // How long the context menu waits for the clipboard to say whether it
    // holds text before it opens anyway (with "Paste" off until the answer).
    static constexpr unsigned kClipboardWaitMs = 300;

    TSimple_Labels(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder);
    ~TSimple_Labels() override;

    // OK builds whatever the list holds, unless a label's code cannot be
    // printed: that is said, and the focus goes to the code's list.
    bool CheckInput() override;
    // The code's choice is kept for the rest of the run.
    void SaveControls() override;
    void BuildLabels() override;

    // Sets the actions' states as the menu is about to open: "Delete
    // Selected" while the list has items, "Paste" once the clipboard has
    // said it holds text.
    void pup_ListBoxPopup();
    // Asks the clipboard for its text and appends its lines when it comes.
    void act_PasteExecute();
    // Removes every selected text, last to first.
    void act_DeleteExecute();

    // Add, and Enter in edt_Label: the typed label goes to the end of the
    // list and the edit is cleared; an empty edit rings the bell.
    void btn_AddLabelClick();
    // Ctrl+V (and Shift+Insert) in the list pastes as the menu's Paste does;
    // Delete removes the selected texts as "Delete Selected" does.
    bool lb_LabelsKeyPress(GdkEventKey* event);

    // Opens the context menu: at the pointer for a mouse event, over the
    // list for the keyboard (null).
    void PopupMenu(const GdkEvent* trigger);

    // Appends texts to the end of the list, in order.
    void AddTexts(const std::vector<std::string>& texts);
    // The list's texts in list order.
    std::vector<std::string> Texts() const;

    Gtk::ComboBoxText& cb_PrintEnds;
    Gtk::SpinButton& spin_TextMargin;
    Gtk::ComboBoxText& cb_Code;
    Gtk::TreeView& lb_Labels;
    Gtk::Entry& edt_Label;
    Gtk::Button& btn_AddLabel;
    Gtk::Menu& pup_ListBox;
    Glib::RefPtr<Gio::SimpleAction> act_Paste;
    Glib::RefPtr<Gio::SimpleAction> act_Delete;

    // The checks, the save into a copy of the record and the pages, as OK
    // would make them from the entries as they stand.
    TStripBuild StripBuild() override;

private:
    Glib::RefPtr<Gtk::ListStore> FItems;
    // What the clipboard's callbacks hold on to: it empties when the dialog
    // goes, so an answer that comes late finds no dialog.
    std::shared_ptr<TSimple_Labels*> FSelf;
    GdkEvent* FTrigger = nullptr;   // the event that asked for the menu, while it waits
    bool FAtPointer = false;        // a mouse click asked: the menu opens at the pointer
    bool FMenuWaiting = false;
    unsigned FMenuRequest = 0;      // counts the menu's questions to the clipboard
    sigc::connection FMenuWait;

    struct TRequest;
    static void OnTargets(GtkClipboard*, GdkAtom* atoms, gint count, gpointer data);
    static void OnText(GtkClipboard*, const gchar* text, gpointer data);
    void TargetsArrived(unsigned request, bool hasText);
    void ShowWaitingMenu();
    bool lb_LabelsButtonPress(GdkEventButton* event);
    void FormShow();
};

} // namespace qm
