// A UI seam for tests: records every message, answers confirmations from a
// script (No when the script is empty) and counts previews, so no test ever
// waits for a person. Install it for the length of a scope:
//   TScriptedSeam ui;             // installed here, removed at scope end
//   ui.Answers = {true};          // the next Confirm says Yes
//   ui.OnPreview = [](TfrxReport& r) { ... };
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "report/ReportModel.h"
#include "report/Seam.h"

namespace qm::test {

class TScriptedSeam : public TUiSeam {
public:
    TScriptedSeam() : FPrevious(SetUi(this)) {}
    ~TScriptedSeam() override { SetUi(FPrevious); }
    TScriptedSeam(const TScriptedSeam&) = delete;
    TScriptedSeam& operator=(const TScriptedSeam&) = delete;

    struct TConfirm { std::string Caption, Text; };

    std::vector<std::string> Messages;     // ShowMessage texts, in order
    std::vector<TConfirm> Confirms;        // Confirm questions asked
    std::vector<std::string> Exceptions;   // ShowException texts
    std::deque<bool> Answers;              // answers for Confirm, front first
    int Previews = 0;
    std::function<void(TfrxReport&)> OnPreview;
    // The user prints from every preview unless this is set: then each
    // preview is closed with nothing printed, exported or saved.
    bool CloseUnprinted = false;

    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    bool Confirm(const std::string& caption, const std::string& text) override {
        Confirms.push_back({caption, text});
        if (Answers.empty()) return false;
        bool a = Answers.front();
        Answers.pop_front();
        return a;
    }
    void ShowException(const std::string& text) override { Exceptions.push_back(text); }
    void ShowPreview(TfrxReport& report) override {
        ++Previews;
        if (OnPreview) OnPreview(report);
        if (!CloseUnprinted) report.NoteDelivered();
    }

    std::string LastMessage() const { return Messages.empty() ? std::string() : Messages.back(); }

private:
    TUiSeam* FPrevious;
};

} // namespace qm::test
