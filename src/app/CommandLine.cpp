/*
 * Turns the program's arguments into a TCommandLine and builds the texts for --help and --version.
 * ParseCommandLine makes one pass that sorts each argument into a flag, an update value,
 * Positional or Rest, then checks the update values it collected. The first problem ends the work
 * and is left in Error, so a caller has to look at Error before using the other fields.
 */
#include "app/CommandLine.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "update/Signature.h"
#include "update/Updater.h"

namespace qm {

namespace {

// "--name VALUE" or "--name=VALUE" at argv[i]; advances i past the value.
bool TakeValue(std::string_view name, int argc, char** argv, int& i, std::optional<std::string>& out,
               std::string& error) {
    const std::string_view arg = argv[i];
    if (arg == name) {
        // True means "this was my option", not "a value was found". With the value missing, the
        // error text ends the caller's loop, and true keeps the argument out of Rest.
        if (i + 1 >= argc) {
            error = std::string(name) + " needs a value";
            return true;
        }
        // The next argument is taken whatever it looks like, even when it starts with a dash.
        out = argv[++i];
        return true;
    }
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        out = std::string(arg.substr(name.size() + 1));
        return true;
    }
    return false;
}

} // namespace

TCommandLine ParseCommandLine(int argc, char** argv) {
    TCommandLine cl;
    bool options = true;
    // Starts at 1 to skip the program's name. TakeValue may move i one further, past a value it
    // used.
    for (int i = 1; i < argc && cl.Error.empty(); ++i) {
        const std::string_view arg = argv[i];
        // Only the first "--" is a separator; a second one lands in Positional like any other
        // text.
        if (!options) {
            cl.Positional.emplace_back(arg);
        } else if (arg == "--") {
            options = false;
        } else if (arg == "--help" || arg == "-h") {
            cl.Help = true;
        } else if (arg == "--version") {
            cl.Version = true;
        } else if (arg == "--check-for-updates") {
            cl.CheckForUpdates = true;
        } else if (TakeValue("--update-server", argc, argv, i, cl.UpdateServer, cl.Error) ||
                   TakeValue("--update-cafile", argc, argv, i, cl.UpdateCaFile, cl.Error) ||
                   TakeValue("--update-pubkey", argc, argv, i, cl.UpdatePublicKey, cl.Error)) {
            // taken
        } else {
            // An unknown option is no error here, because the toolkit may know it. A plain file
            // name ends up here too.
            cl.Rest.emplace_back(arg);
        }
    }
    if (!cl.Error.empty())
        return cl;
    // Checked after the loop, so when an option is repeated only its last value counts. The chain
    // reports one problem at most, in the order server, certificate file, key.
    if (cl.UpdateServer && !update::IsServerAddress(*cl.UpdateServer)) {
        cl.Error = "--update-server must be https://host or https://host:port, not \"" + *cl.UpdateServer + "\"";
    } else if (cl.UpdateCaFile && access(cl.UpdateCaFile->c_str(), R_OK) != 0) {
        cl.Error = "cannot read the --update-cafile \"" + *cl.UpdateCaFile + "\": " + std::strerror(errno);
    } else if (cl.UpdatePublicKey && !update::IsPublicKeyText(*cl.UpdatePublicKey)) {
        cl.Error = "--update-pubkey must be the base64 of a 32-byte Ed25519 public key, not \"" + *cl.UpdatePublicKey + "\"";
    }
    return cl;
}

std::string UsageText() {
    // The built-in server's address is inserted at run time, so the help shows the one the updater
    // reports.
    return "Usage: quillmark [OPTION...] [FILE]\n"
           "Labels for the equipment of telecommunication sites.\n"
           "\n"
           "FILE, a report saved from the preview (.qmreport) or written by quillmark-batch --json,\n"
           "opens in the preview.\n"
           "\n"
           "Options:\n"
           "  --check-for-updates   check the update server for a newer release and install it,\n"
           "                        without a window (messages and progress on standard error),\n"
           "                        waiting until the new program is in place (it is not started);\n"
           "                        exit status 0 up to date or installed, 1 failure (the old\n"
           "                        program is kept as it was), 2 bad options\n"
           "  --update-server URL   the update server for this run instead of the built-in one\n"
           "                        (" + update::BuiltInUpdateServer() + "); https://host or https://host:port\n"
           "  --update-cafile FILE  trust only the certificates in FILE (PEM) for this run instead of\n"
           "                        the system's; the server's name is still verified\n"
           "  --update-pubkey KEY   verify releases with this publisher key (base64 of the raw\n"
           "                        Ed25519 key) for this run instead of the built-in one\n"
           "  --version             show the version and the publisher key's fingerprint and exit\n"
           "  -h, --help            show this help and exit\n"
           "\n"
           "The update options work for Help > Check for updates as well.\n";
}

std::string VersionText(int major, int minor, int revision, int build, const std::string& publicKey) {
    std::string text = "quillmark " + std::to_string(major) + "." + std::to_string(minor) + "." +
                       std::to_string(revision) + "." + std::to_string(build) + "\n";
    text += publicKey.empty() ? std::string("Update signing key: none, releases are not verified\n")
                              : "Update signing key: " + update::KeyFingerprint(publicKey) + "\n";
    return text;
}

} // namespace qm
