// main() of gui_tests: GTK is set up only when tests run, so listing them
// needs no display.
#include "gui/GuiTest.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ui/GtkSeam.h"
#include "ui/uReport.h"
#include "dialogs/PreviewStrip.h"

namespace qm::test {

// Drives the GTK main loop from test code and feeds it synthetic input. Waiting, answering dialogs
// and the watchdog all rest on timers in the default main context, so they take effect only while
// something runs that loop, be it RunUntil, Pump or a dialog's own nested loop. Pump stops after
// 10000 rounds, so a source that is always ready cannot hold it forever. main() registers an
// environment that brings GTK up before the first test and a listener that starts and ends a
// watchdog around each test.
void Pump() {
    for (int i = 0; i < 10000 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

bool RunUntil(const std::function<bool()>& done, double seconds) {
    // A guard against a hang, never a measure: on a loaded machine what
    // comes at once elsewhere may take many seconds, so no wait is shorter.
    seconds = std::max(seconds, 60.0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        // wakes at least every 10 ms, so the clock is looked at
        auto tick = Glib::signal_timeout().connect([] { return false; }, 10);
        g_main_context_iteration(nullptr, TRUE);
        tick.disconnect();
    }
    return true;
}

Gtk::Dialog* ModalDialog() {
    std::vector<Gtk::Dialog*> open;
    for (Gtk::Window* w : Gtk::Window::list_toplevels())
        if (auto* d = dynamic_cast<Gtk::Dialog*>(w); d && d->get_visible() && d->get_modal())
            open.push_back(d);
    // the one no other open dialog stands over
    for (Gtk::Dialog* d : open) {
        bool covered = false;
        // With a message box B transient for dialog A, A counts as covered and B is returned.
        for (Gtk::Dialog* other : open)
            covered = covered || (other != d && other->get_transient_for() == d);
        if (!covered)
            return d;
    }
    return nullptr;
}

namespace {

// Holds one request at a time, shared by AnswerDialog and its two timers; a new request replaces
// the old one.
struct TAnswer {
    std::function<void(Gtk::Dialog&)> Answer;
    bool Given = false;
    sigc::connection Poll;
    sigc::connection Limit;
} g_answer;

} // namespace

void AnswerDialog(std::function<void(Gtk::Dialog&)> answer, double seconds) {
    g_answer.Poll.disconnect();
    g_answer.Limit.disconnect();
    g_answer.Answer = std::move(answer);
    g_answer.Given = false;
    g_answer.Poll = Glib::signal_timeout().connect(
        [] {
            Gtk::Dialog* d = ModalDialog();
            if (!d || !d->get_mapped())
                return true;
            // State is settled before the call because answer may run a nested loop or call
            // AnswerDialog for a following dialog. Setting Given afterwards would overwrite the
            // new request's false, and moving the function out keeps it alive while
            // g_answer.Answer is replaced.
            g_answer.Given = true;
            g_answer.Limit.disconnect();
            auto answer = std::move(g_answer.Answer);
            answer(*d);
            return false;
        },
        20);
    g_answer.Limit = Glib::signal_timeout().connect(
        [] {
            // A dialog that turns up after the limit must not be answered any more.
            g_answer.Poll.disconnect();
            ADD_FAILURE() << "no modal dialog appeared to be answered";
            return false;
        },
        static_cast<unsigned>(seconds * 1000));
}

bool AnswerWasGiven() { return g_answer.Given; }

std::string MessageText(Gtk::Dialog& dialog) {
    if (auto* box = dynamic_cast<Gtk::MessageDialog*>(&dialog))
        return box->property_text().get_value();
    return {};
}

void PressKey(Gtk::Widget& widget, guint keyval) {
    gtk_bindings_activate(G_OBJECT(widget.gobj()), keyval, static_cast<GdkModifierType>(0));
}

void SendKey(Gtk::Window& win, guint keyval, guint state) {
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    // The event carries a hardware keycode as well as a keyval. The first key that yields the
    // keyval is used; with none, n is 0 and the keycode stays 0.
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &n);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* ev = gdk_event_new(type);
        // gdk_event_free drops a reference to the window, so the event needs one of its own. The
        // window must be realized, or there is no GdkWindow to send to.
        ev->key.window = GDK_WINDOW(g_object_ref(win.get_window()->gobj()));
        ev->key.send_event = TRUE;
        ev->key.time = GDK_CURRENT_TIME;
        ev->key.keyval = keyval;
        ev->key.state = state;
        // The text the key types, as the X server's events carry it.
        if (const gunichar c = gdk_keyval_to_unicode(keyval); c >= 0x20 && c != 0x7f && !(state & GDK_CONTROL_MASK)) {
            // g_unichar_to_utf8 writes no terminator; the zeroed buffer supplies it for g_strdup.
            gchar text[8] = {};
            ev->key.length = g_unichar_to_utf8(c, text);
            ev->key.string = g_strdup(text);
        }
        if (n > 0) {
            ev->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
            ev->key.group = static_cast<guint8>(keys[0].group);
        }
        gdk_event_set_device(ev, keyboard);
        gtk_main_do_event(ev);
        gdk_event_free(ev);
    }
    g_free(keys);
    Pump();
}

void TypeKeys(Gtk::Window& win, const std::string& text) {
    // The guchar cast keeps a byte above 127 from turning negative. Only capitals carry the Shift
    // state: A goes out with GDK_SHIFT_MASK, while a and ! go out with 0.
    for (char ch : text)
        SendKey(win, gdk_unicode_to_keyval(static_cast<guchar>(ch)), (ch >= 'A' && ch <= 'Z') ? GDK_SHIFT_MASK : 0);
}

void SendDelete(Gtk::Window& window) {
    GdkEvent* ev = gdk_event_new(GDK_DELETE);
    ev->any.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
    ev->any.send_event = TRUE;
    gtk_main_do_event(ev);
    gdk_event_free(ev);
}

TTestResource::TTestResource(const std::string& prefix,
                             const std::vector<std::pair<std::string, std::string>>& files) {
    gchar* dir = g_dir_make_tmp("qm-resource-XXXXXX", nullptr);
    if (!dir)
        return;
    FDir = dir;
    g_free(dir);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources><gresource prefix=\"" + prefix +
                      "\">\n";
    for (const auto& [name, text] : files) {
        g_file_set_contents((FDir + "/" + name).c_str(), text.data(), static_cast<gssize>(text.size()), nullptr);
        FFiles.push_back(FDir + "/" + name);
        xml += "<file>" + name + "</file>\n";
    }
    xml += "</gresource></gresources>\n";
    // Listed before they exist, so the destructor also cleans up when compiling fails; trying to
    // remove a file that is not there does no harm.
    for (const char* f : {"/r.gresource.xml", "/r.gresource"})
        FFiles.push_back(FDir + f);
    g_file_set_contents((FDir + "/r.gresource.xml").c_str(), xml.c_str(), -1, nullptr);
    const std::string cmd = "glib-compile-resources --sourcedir='" + FDir + "' --target='" + FDir +
                            "/r.gresource' '" + FDir + "/r.gresource.xml'";
    if (std::system(cmd.c_str()) != 0) {
        ADD_FAILURE() << "failed: " << cmd;
        return;
    }
    FResource = g_resource_load((FDir + "/r.gresource").c_str(), nullptr);
    if (FResource)
        g_resources_register(FResource);
}

TTestResource::~TTestResource() {
    if (FResource) {
        g_resources_unregister(FResource);
        g_resource_unref(FResource);
    }
    for (const std::string& f : FFiles)
        g_remove(f.c_str());
    // g_rmdir removes only an empty directory, so the files have to go first.
    if (!FDir.empty())
        g_rmdir(FDir.c_str());
}

TWatchdog::TWatchdog(double seconds) {
    FTimer = Glib::signal_timeout().connect(sigc::mem_fun(*this, &TWatchdog::OnTimer),
                                            static_cast<unsigned>(seconds * 1000));
}

// The timer calls a member of this object, so it must not outlive it.
TWatchdog::~TWatchdog() { FTimer.disconnect(); }

bool TWatchdog::OnTimer() {
    const bool first = !FFired;
    if (first) {
        FFired = true;
        ADD_FAILURE() << "watchdog: the test did not finish in time; closing its windows";
        // FTimer now names the repeating timer, which is the one the destructor has to stop; the
        // timer firing now ends through the false returned below.
        FTimer = Glib::signal_timeout().connect(sigc::mem_fun(*this, &TWatchdog::OnTimer), 500);
    }
    for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
        if (!w->get_visible())
            continue;
        if (auto* d = dynamic_cast<Gtk::Dialog*>(w))
            d->response(Gtk::RESPONSE_DELETE_EVENT);
        // A response ends Dialog::run() but does not itself hide the dialog, so dialogs are hidden
        // as well.
        w->hide();
    }
    return !first;  // the first timer ends; the 500 ms one goes on closing late windows
}

namespace {

class TGuiEnvironment : public testing::Environment {
public:
    TGuiEnvironment(int* argc, char*** argv) : FArgc(argc), FArgv(argv) {}

    void SetUp() override {
        if (!gtk_init_check(FArgc, FArgv)) {
            std::fprintf(stderr, "GTK cannot open a display (run the GUI tests under with_xvfb.sh)\n");
            std::exit(1);
        }
        Gtk::Main::init_gtkmm_internals();
        InstallExceptionHandler();
        FReport = TReport::Create();
        // The dialogs' layouts are pinned with the preview strip hidden; the
        // strip's own tests show it.
        TPreviewStrip::SetShown(false);
    }
    void TearDown() override { FReport.reset(); }

private:
    int* FArgc;
    char*** FArgv;
    std::unique_ptr<TReport> FReport;
};

class TWatchdogListener : public testing::EmptyTestEventListener {
    std::unique_ptr<TWatchdog> FDog;
    void OnTestStart(const testing::TestInfo&) override { FDog = std::make_unique<TWatchdog>(150.0); }
    void OnTestEnd(const testing::TestInfo&) override { FDog.reset(); }
};

// GTK's own print dialog rebuilds the notebook of a queue's driver options
// when another printer is chosen, and on a loaded machine its notebook may be
// laid out once at less than it needs, which GTK itself reports. That one
// message, while that dialog exists, is GTK's and not the program's.
bool InGtksOwnPrintDialog(const std::string& message) {
    if (message.find("gtk_box_gadget_distribute") == std::string::npos || message.find("GtkNotebook") == std::string::npos)
        return false;
    for (Gtk::Window* w : Gtk::Window::list_toplevels())
        if (const GType t = g_type_from_name("GtkPrintUnixDialog"); t && G_TYPE_CHECK_INSTANCE_TYPE(w->gobj(), t))
            return true;
    return false;
}

// Every GTK or GDK critical or warning fails the test that caused it (a
// widget given a size it cannot have, a signal of a freed object, ...): they
// are faults of the program, which a user sees only in a terminal.
GLogWriterOutput FailOnGtkWarnings(GLogLevelFlags level, const GLogField* fields, gsize n, gpointer data) {
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_ERROR)) {
        std::string domain, message;
        for (gsize i = 0; i < n; ++i) {
            const std::string key = fields[i].key;
            const auto value = [&] {
                return fields[i].length < 0 ? std::string(static_cast<const char*>(fields[i].value))
                                            : std::string(static_cast<const char*>(fields[i].value),
                                                          static_cast<std::size_t>(fields[i].length));
            };
            if (key == "GLIB_DOMAIN") domain = value();
            else if (key == "MESSAGE") message = value();
        }
        if ((domain == "Gtk" || domain == "Gdk") && !InGtksOwnPrintDialog(message))
            ADD_FAILURE() << domain << (level & G_LOG_LEVEL_WARNING ? "-WARNING: " : "-CRITICAL: ") << message;
    }
    return g_log_writer_default(level, fields, n, data);
}

} // namespace

} // namespace qm::test

int main(int argc, char** argv) {
    g_log_set_writer_func(qm::test::FailOnGtkWarnings, nullptr, nullptr);
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new qm::test::TGuiEnvironment(&argc, &argv));
    testing::UnitTest::GetInstance()->listeners().Append(new qm::test::TWatchdogListener);
    return RUN_ALL_TESTS();
}
