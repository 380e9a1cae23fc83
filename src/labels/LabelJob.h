// The label-job contract every label dialog follows, in one reusable piece.
//
//   Execute(rec): create the dialog, copy the caller's record into the
//   dialog's own copy, LoadControls, show modally, copy the copy back (after
//   Cancel too), free the dialog, return the modal result. When an exception
//   leaves any step after creation the record is not copied back, the dialog
//   is still freed and the exception goes on to the caller.
//
//   btn_OkClick: CheckInput; on failure nothing else happens and the dialog
//   stays open. Otherwise SaveControls, BuildLabels, modal result OK.
//
// The contract knows nothing of widgets: a GTK dialog, the batch front and the
// tests all derive from it. A kind's own entries, checks and texts live in its
// job logic (display-free, under labels/) and in its dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace qm {

enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

// The first failed check of a job's entries: the message to show (empty when
// the user has already answered a question with No) and the name of the
// control that gets the focus.
struct TRefusal {
    std::string Message;
    std::string Control;
};

// The steps shared by all label jobs, with or without a kept record.
class TLabelJobBase {
public:
    virtual ~TLabelJobBase() = default;

    virtual bool CheckInput() = 0;
    virtual void BuildLabels() = 0;
    // Shows the dialog modally and returns its modal result.
    virtual int ShowModal() = 0;
    // Sets the modal result; a result other than mrNone closes the dialog.
    virtual void SetModalResult(int result) = 0;
    // Controls into the dialog's copy of the record (none without a record).
    virtual void SaveControls() {}
    // Taken just before BuildLabels and asked just after it: true when the
    // preview was shown and closed with nothing printed, exported or saved,
    // so the dialog stays open with its entries for the mistake to be mended.
    virtual std::uint64_t PreviewMark() { return 0; }
    virtual bool PreviewLeftUnused(std::uint64_t /*mark*/) { return false; }

    // The OK button's handler.
    void btn_OkClick() {
        if (!CheckInput())
            return;
        SaveControls();
        const std::uint64_t mark = PreviewMark();
        BuildLabels();
        if (PreviewLeftUnused(mark))
            return;
        SetModalResult(mrOk);
    }
};

// A job on a kept record of type TRec.
template <class TRec>
class TLabelJob : public TLabelJobBase {
public:
    using Record = TRec;
    TRec FRec;  // the dialog's own copy of the record

    virtual void LoadControls() = 0;

    // TDialog must derive from TLabelJob<TRec> and provide
    // static std::unique_ptr<TDialog> Create(args...).
    template <class TDialog, class... Args>
    static int Execute(TRec& rec, Args&&... args) {
        std::unique_ptr<TDialog> dlg = TDialog::Create(std::forward<Args>(args)...);
        TLabelJob<TRec>& job = *dlg;
        job.FRec = rec;
        job.LoadControls();
        const int result = job.ShowModal();
        rec = job.FRec;
        return result;  // dlg freed here, and on every exception above
    }
};

// A job that keeps no record (cable flags, simple labels): steps 1, 4, 6, 7.
class TLabelJobNoRec : public TLabelJobBase {
public:
    template <class TDialog, class... Args>
    static int Execute(Args&&... args) {
        std::unique_ptr<TDialog> dlg = TDialog::Create(std::forward<Args>(args)...);
        return static_cast<TLabelJobBase&>(*dlg).ShowModal();
    }
};

} // namespace qm
