// The label-job contract, driven through a display-free job whose "user"
// is a script run in place of the modal loop.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "labels/LabelJob.h"
#include "labels/Labels.Types.h"

namespace qm {
namespace {

// What happened to the dialogs of one test.
struct TProbe {
    // Names of the dialog calls in the order they ran. The tests compare the whole vector, so an
    // extra, missing or reordered call fails them.
    std::vector<std::string> Steps;
    int Alive = 0;                       // dialogs not yet freed
    TRec_NG SeenAtLoad;                  // the dialog's copy when LoadControls ran
    // Read afresh on each CheckInput call, so a script can refuse the first press of OK and let
    // the second through.
    bool CheckPasses = true;
    bool ThrowInLoad = false;
    bool ThrowInBuild = false;
    std::function<int(class TFakeDialog&)> User;  // stands in for the modal loop
};

// Plays the dialog that Execute creates, shows and frees. Each override logs its name in the probe
// before it does anything else, so a step that then throws is still on record.
class TFakeDialog : public TLabelJob<TRec_NG> {
public:
    // The constructor and destructor keep Alive in balance: a count of 0 after Execute proves that
    // the dialog was freed, also when an exception unwound it.
    explicit TFakeDialog(TProbe& p) : P(p) { ++P.Alive; }
    ~TFakeDialog() override { --P.Alive; }
    static std::unique_ptr<TFakeDialog> Create(TProbe& p) { return std::make_unique<TFakeDialog>(p); }

    // Held by reference, so the probe must outlive the dialog. It also lets a script reach the
    // switches through d.P while the dialog is open.
    TProbe& P;
    // Kept apart from FRec, so that a typed value reaches the record's copy only through
    // SaveControls. The Cancel case depends on this.
    std::string edt_NodeID;              // the "controls"
    int Result = mrNone;

    void LoadControls() override {
        P.Steps.push_back("LoadControls");
        // Copied before the possible throw and before any script runs, so it shows the record
        // exactly as the dialog received it.
        P.SeenAtLoad = FRec;
        if (P.ThrowInLoad) throw std::runtime_error("load failed");
        edt_NodeID = FRec.NodeID;
    }
    bool CheckInput() override {
        P.Steps.push_back("CheckInput");
        return P.CheckPasses;
    }
    void SaveControls() override {
        P.Steps.push_back("SaveControls");
        FRec.NodeID = edt_NodeID;
    }
    void BuildLabels() override {
        P.Steps.push_back("BuildLabels");
        if (P.ThrowInBuild) throw std::runtime_error("build failed");
    }
    // Runs the test's script on the calling thread and hands its return value back as the modal
    // result. User must be set, since calling an empty std::function throws
    // std::bad_function_call.
    int ShowModal() override {
        P.Steps.push_back("ShowModal");
        return P.User(*this);
    }
    void SetModalResult(int r) override {
        P.Steps.push_back("SetModalResult " + std::to_string(r));
        Result = r;
    }
};

// Builds the same record on every call, so a test can pass one copy to Execute and compare the
// outcome with a fresh one.
TRec_NG Kept() {
    TRec_NG r;
    r.Shelf = 3;
    r.NodeID = std::string(300, 'N');  // long enough to live on the heap
    r.NodeIP = "10.1.2.3";
    return r;
}

bool Same(const TRec_NG& a, const TRec_NG& b) {
    return a.Shelf == b.Shelf && a.NodeID == b.NodeID && a.NodeIP == b.NodeIP && a.ManIP == b.ManIP &&
           a.Mask == b.Mask;
}

// Each script returns the modal result itself. The OK script returns d.Result, which btn_OkClick
// must have set, while the Cancel scripts skip the button and so expect no step after ShowModal.
TEST(LabelJob, ExecuteCopiesInAndBackAndFreesTheDialog) {
    struct TCase {
        const char* Name;
        std::function<int(TFakeDialog&)> User;
        int Result;
        std::string NodeIDAfter;
        std::vector<std::string> Steps;
    };
    const std::string kept = Kept().NodeID;
    const std::vector<TCase> cases = {
        {"OK after an edit stores the edit",
         [](TFakeDialog& d) { d.edt_NodeID = "CBG01"; d.btn_OkClick(); return d.Result; }, mrOk, "CBG01",
         {"LoadControls", "ShowModal", "CheckInput", "SaveControls", "BuildLabels", "SetModalResult 1"}},
        {"Cancel after an edit hands the record back unchanged",
         [](TFakeDialog& d) { d.edt_NodeID = "CBG01"; return int(mrCancel); }, mrCancel, kept,
         {"LoadControls", "ShowModal"}},
        {"the copy goes back after Cancel too",
         [](TFakeDialog& d) { d.FRec.NodeID = "WRITTEN"; return int(mrCancel); }, mrCancel, "WRITTEN",
         {"LoadControls", "ShowModal"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TProbe probe;
        probe.User = c.User;
        TRec_NG rec = Kept();
        EXPECT_EQ(TLabelJob<TRec_NG>::Execute<TFakeDialog>(rec, probe), c.Result);
        EXPECT_TRUE(Same(probe.SeenAtLoad, Kept())) << "the dialog starts from a full copy";
        EXPECT_EQ(rec.NodeID, c.NodeIDAfter);
        EXPECT_EQ(rec.Shelf, 3);
        EXPECT_EQ(rec.NodeIP, "10.1.2.3");
        EXPECT_EQ(probe.Steps, c.Steps);
        EXPECT_EQ(probe.Alive, 0);
    }
}

// The caller's record may change only when Execute returns normally, so each failure must leave
// every compared field as it was. In the BuildLabels case SaveControls has already put "NEW" into
// FRec, yet rec must still equal Kept().
TEST(LabelJob, FailureInsideExecuteKeepsTheRecordFreesTheDialogAndPassesOn) {
    struct TCase {
        const char* Name;
        bool ThrowInLoad;
        std::function<int(TFakeDialog&)> User;
        const char* Message;
    };
    const TCase cases[] = {
        {"LoadControls throws", true, [](TFakeDialog&) { return int(mrOk); }, "load failed"},
        {"the modal loop throws after the copy changed", false,
         [](TFakeDialog& d) -> int { d.FRec.NodeID = "HALF"; throw std::runtime_error("shown failed"); },
         "shown failed"},
        {"BuildLabels throws under OK", false,
         [](TFakeDialog& d) { d.P.ThrowInBuild = true; d.edt_NodeID = "NEW"; d.btn_OkClick(); return d.Result; },
         "build failed"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TProbe probe;
        probe.ThrowInLoad = c.ThrowInLoad;
        probe.User = c.User;
        TRec_NG rec = Kept();
        // Caught by hand rather than with EXPECT_THROW because the message is checked too: it
        // shows that the original exception arrived.
        try {
            TLabelJob<TRec_NG>::Execute<TFakeDialog>(rec, probe);
            ADD_FAILURE() << "the exception did not reach the caller";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
        EXPECT_TRUE(Same(rec, Kept()));
        EXPECT_EQ(probe.Alive, 0);
    }
}

// btn_OkClick must stop after a failed CheckInput: no save, no labels and no modal result.
TEST(LabelJob, FailedCheckLeavesTheDialogOpenWithNothingStored) {
    TProbe probe;
    probe.CheckPasses = false;
    TRec_NG rec = Kept();
    // Proves that the script ran, as its inner expectations would otherwise be skipped unnoticed.
    // The dialog is gone after Execute, so the pointer is only compared with null.
    TFakeDialog* seen = nullptr;
    probe.User = [&](TFakeDialog& d) {
        seen = &d;
        d.edt_NodeID = "TYPED";
        d.btn_OkClick();
        EXPECT_EQ(d.Result, mrNone) << "the dialog must stay open";
        d.P.CheckPasses = true;   // the user corrects the entry and presses OK again
        d.btn_OkClick();
        return d.Result;
    };
    EXPECT_EQ(TLabelJob<TRec_NG>::Execute<TFakeDialog>(rec, probe), mrOk);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(probe.Steps, (std::vector<std::string>{"LoadControls", "ShowModal", "CheckInput", "CheckInput",
                                                     "SaveControls", "BuildLabels", "SetModalResult 1"}));
    EXPECT_EQ(rec.NodeID, "TYPED");
}

// The record-less variant: create, show, free, return.
class TFakeNoRec : public TLabelJobNoRec {
public:
    // Counts live objects through the caller's int, which must outlive the job.
    TFakeNoRec(int& alive, std::function<int()> user) : FAlive(alive), FUser(std::move(user)) { ++FAlive; }
    ~TFakeNoRec() override { --FAlive; }
    static std::unique_ptr<TFakeNoRec> Create(int& alive, std::function<int()> user) {
        return std::make_unique<TFakeNoRec>(alive, std::move(user));
    }
    bool CheckInput() override { return true; }
    void BuildLabels() override {}
    int ShowModal() override { return FUser(); }
    void SetModalResult(int) override {}

private:
    int& FAlive;
    std::function<int()> FUser;
};

TEST(LabelJob, RecordlessJobReturnsTheResultAndIsFreedInEveryCase) {
    int alive = 0;
    EXPECT_EQ(TLabelJobNoRec::Execute<TFakeNoRec>(alive, [] { return int(mrOk); }), mrOk);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(TLabelJobNoRec::Execute<TFakeNoRec>(alive, [] { return int(mrCancel); }), mrCancel);
    EXPECT_EQ(alive, 0);
    // The lambda needs its written return type: with nothing but a throw in it, it would be
    // deduced as void and would not convert to std::function<int()>.
    EXPECT_THROW(TLabelJobNoRec::Execute<TFakeNoRec>(alive, []() -> int { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_EQ(alive, 0);
}

} // namespace
} // namespace qm
