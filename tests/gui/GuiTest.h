// Shared support for the GUI tests (gui_tests, run under with_xvfb.sh).
//
// GuiTestMain.cpp sets GTK up in a test environment, so listing the tests
// needs no display. The environment also installs the application's handler
// for exceptions that escape a signal handler (they reach Ui().ShowException;
// install a qm::test::TScriptedSeam to see them) and creates the global report
// host, so qm::frxReport() works in every test. Every test runs under a
// watchdog: a test that hangs in a modal loop fails and its windows are closed.
//
// Typical use with a modal dialog:
//   qm::test::TScriptedSeam ui;
//   qm::test::AnswerDialog([](Gtk::Dialog& d) { d.response(Gtk::RESPONSE_CANCEL); });
//   int r = TMyDialog::Execute(rec);          // answered from the main loop
//   EXPECT_TRUE(qm::test::AnswerWasGiven());
// or: auto* d = ...; d->show(); qm::test::RunUntil([&]{ return d->get_mapped(); });
#pragma once

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

// Handles every pending event, then returns.
void Pump();

// Runs the main loop until done() is true or the time is up; returns done().
// The time limit only keeps a broken test from hanging: it is never less
// than a minute, so that a loaded machine cannot fail a test by being slow.
bool RunUntil(const std::function<bool()>& done, double seconds = 60.0);

// The visible modal dialog shown most recently, or null.
Gtk::Dialog* ModalDialog();

// Once a visible modal dialog appears (looked for from the main loop, so this
// works while Dialog::run() or a nested loop runs), calls answer(dialog) once.
// A test failure is reported when none appears in time.
void AnswerDialog(std::function<void(Gtk::Dialog&)> answer, double seconds = 60.0);
// True once the last AnswerDialog has answered.
bool AnswerWasGiven();

// The primary text of a message box ("" for other dialogs).
std::string MessageText(Gtk::Dialog& dialog);

// Delivers a key press through the widget's key bindings, as a keyboard would
// ("Escape" on a dialog, "Return" in an entry).
void PressKey(Gtk::Widget& widget, guint keyval);

// Presses and releases one key on the window as a keyboard would: the event
// goes through the window's own key handling and focus, then the loop runs.
void SendKey(Gtk::Window& window, guint keyval, guint state = 0);
// Types the text key by key (ASCII) into the focused control.
void TypeKeys(Gtk::Window& window, const std::string& text);

// Sends the window manager's close request (the window's close box).
void SendDelete(Gtk::Window& window);

// Files compiled into a resource of their own (by glib-compile-resources, as
// the build does) and registered while the object lives, e.g. a test layout:
//   TTestResource res("/org/quillmark/ui", {{"uTestDialog.ui", kLayout}});
//   ASSERT_TRUE(res.Ok());
class TTestResource {
public:
    TTestResource(const std::string& prefix, const std::vector<std::pair<std::string, std::string>>& files);
    ~TTestResource();
    TTestResource(const TTestResource&) = delete;
    TTestResource& operator=(const TTestResource&) = delete;
    bool Ok() const { return FResource != nullptr; }

private:
    std::string FDir;
    std::vector<std::string> FFiles;
    GResource* FResource = nullptr;
};

// Fails the running test and closes every dialog and window once the time is
// up. One is started for every test (150 s, a guard against a hang that a
// loaded machine never reaches); tests may add their own.
class TWatchdog {
public:
    explicit TWatchdog(double seconds);
    ~TWatchdog();
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;
    bool Fired() const { return FFired; }

private:
    sigc::connection FTimer;
    bool FFired = false;
    bool OnTimer();
};

} // namespace qm::test
