// GTK side of the label-job contract: a dialog created from its own layout
// resource, with OK running btn_OkClick and Cancel / the close box ending it
// with the Cancel result.
//
// A kind's dialog:
//   class TFiber_3MDrawer : public TLabelDialog<TFiber_3MDrawer, TRec_3MDrawer> {
//   public:
//     TFiber_3MDrawer(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& b);
//     void LoadControls() override; bool CheckInput() override;
//     void SaveControls() override; void BuildLabels() override;
//   };
//   TFiber_3MDrawer::Execute(rec)  ->  TLabelJob<TRec>::Execute<TFiber_3MDrawer>(rec)
//
// Its layout is resources/<Unit>.ui with a top-level GtkDialog whose id is the
// class name, and buttons "btn_Ok" and "btn_Cancel".
#pragma once

#include <gtkmm.h>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "ui/Forms.h"
#include "ui/ModalForm.h"
#include "dialogs/PreviewStrip.h"
#include "labels/LabelJob.h"

namespace qm {

// Shared widget behaviour of the label dialogs, not tied to a record type.
class TDialogForm : public TModalForm {
public:
    TDialogForm(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder);
    ~TDialogForm() override;

    // The preview strip under the controls (null before the dialog is first
    // shown, and for a dialog whose StripBuild gives nothing).
    TPreviewStrip* Strip() const { return FStrip.get(); }
    // Hands the strip a snapshot of the entries as they stand. Every change
    // of a control or list does it by itself.
    void UpdateStrip();

    // Moves the keyboard focus to the named control.
    void FocusControl(const std::string& name);
    // CheckInput's answer to its checks: true when nothing was refused;
    // otherwise the refusal's message is shown (unless empty) and its
    // control gets the focus.
    bool Passed(const std::optional<TRefusal>& refusal);

    // Whether OK is the dialog's default button, which Enter in its entries
    // presses. It is unless the dialog turns it off after creation.
    void SetOkDefault(bool isDefault);

    // The report's ShowCount before a build, and whether the build's preview
    // then closed with nothing printed, exported or saved.
    std::uint64_t ReportShowCount() const;
    bool ReportLeftUnused(std::uint64_t mark) const;

    // Escape does not cancel the dialog; the close box still does.
    void KeepOpenOnEscape();
    // Tab walks the named container's controls in this order rather than in
    // the order in which they stand on screen.
    void SetTabOrder(const std::string& container, std::initializer_list<Gtk::Widget*> order);

protected:
    // The strip's build from the entries as they stand (a snapshot that any
    // thread can run); empty for a dialog without a strip.
    virtual TStripBuild StripBuild() { return {}; }
    // Connects btn_Ok to the given handler and btn_Cancel to Cancel.
    void WireButtons(const std::function<void()>& onOk);

private:
    struct TStripWatch;
    std::unique_ptr<TPreviewStrip> FStrip;
    TStripWatch* FWatch = nullptr;
    sigc::connection FStripIdle;
    void CreateStrip();
    void QueueStrip();
    void FitStrip();
    int FBaseWidth = -1, FBaseHeight = -1;   // the layout's size, without the strip
};

template <class TDialog, class TRec>
class TLabelDialog : public TDialogForm, public TLabelJob<TRec> {
public:
    TLabelDialog(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder)
        : TDialogForm(obj, builder) {
        WireButtons([this] { this->btn_OkClick(); });
    }

    // The dialog class's Execute: the label-job contract on the kept record.
    static int Execute(TRec& rec) { return TLabelJob<TRec>::template Execute<TDialog>(rec); }
    static std::unique_ptr<TDialog> Create() { return CreateForm<TDialog>(TDialog::kUnitName, TDialog::kClassName); }

    int ShowModal() override { return RunModal(); }
    void SetModalResult(int result) override { EndModal(result); }
    std::uint64_t PreviewMark() override { return ReportShowCount(); }
    bool PreviewLeftUnused(std::uint64_t mark) override { return ReportLeftUnused(mark); }
};

// The record-less variant (cable flags, simple labels). A dialog whose OK
// does not follow the contract's steps declares its own btn_OkClick.
template <class TDialog>
class TLabelDialogNoRec : public TDialogForm, public TLabelJobNoRec {
public:
    TLabelDialogNoRec(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder)
        : TDialogForm(obj, builder) {
        WireButtons([this] { static_cast<TDialog*>(this)->btn_OkClick(); });
    }
    static int Execute() { return TLabelJobNoRec::Execute<TDialog>(); }
    static std::unique_ptr<TDialog> Create() { return CreateForm<TDialog>(TDialog::kUnitName, TDialog::kClassName); }
    int ShowModal() override { return RunModal(); }
    void SetModalResult(int result) override { EndModal(result); }
    std::uint64_t PreviewMark() override { return ReportShowCount(); }
    bool PreviewLeftUnused(std::uint64_t mark) override { return ReportLeftUnused(mark); }
};

} // namespace qm
