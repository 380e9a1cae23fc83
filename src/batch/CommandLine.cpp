// quillmark-batch's command line (see CommandLine.h).
#include "batch/CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "batch/Printable.h"
#include "report/ReportModel.h"

namespace qm {
namespace {

// The kinds register themselves from static objects in several source files, and C++ leaves the
// order of those across files open. Sorting by name gives the help text and the error messages a
// fixed order. The result holds pointers to the registered kinds, not copies.
std::vector<const TBatchKind*> SortedKinds() {
    std::vector<const TBatchKind*> kinds;
    for (const TBatchKind& k : BatchKinds()) kinds.push_back(&k);
    std::sort(kinds.begin(), kinds.end(), [](auto* a, auto* b) { return a->Name < b->Name; });
    return kinds;
}

// Joins the names as one line for error messages, such as "atn-shelf, cable-flags, ifc". The
// separator goes before each name but the first, so none trails at the end.
std::string KindNames() {
    std::string s;
    for (const TBatchKind* k : SortedKinds()) s += (s.empty() ? "" : ", ") + k->Name;
    return s;
}

// Run by each output option before it stores its Target, so a refused second output throws with
// the first one's target still in place. "--pdf a.pdf --json" fails the first test, naming --json;
// "--json --json" passes that one and fails the second.
void SetOutput(TCommand& cmd, TOutput o, const std::string& name) {
    if (cmd.Output != TOutput::None && cmd.Output != o)
        throw EUsage("give only one output (" + name + " after another one)");
    if (cmd.Output == o) throw EUsage(name + " given twice");
    cmd.Output = o;
}

// The options, in the order --help lists them. One with an Arg takes a value,
// as "--pdf FILE" or "--pdf=FILE"; Needs is what a missing or empty value is
// called in the message ("--pdf needs a file name").
struct TOption {
    // Spelled with its dashes, since FindOption compares the whole string.
    const char* Name;
    const char* Arg;     // nullptr: takes no value
    // Must be set wherever Arg is, because Parse appends it to the message; nullptr for the
    // options that take no value.
    const char* Needs;
    bool IsOutput;       // listed under "Output (exactly one)"
    const char* Help;    // for --help; a '\n' starts an indented line
    // A plain function pointer, so the lambdas in the table can capture nothing. name is the
    // option as messages show it; value is empty for an option without an Arg and holds at least
    // one character otherwise.
    void (*Apply)(TCommand& cmd, const std::string& name, const std::string& value);
};

// An empty Csv stands for "not given yet". That works because Parse refuses an empty value before
// it calls this.
void SetCsv(TCommand& cmd, const std::string& name, const std::string& file) {
    if (!cmd.Csv.empty()) throw EUsage(name + " given twice");
    cmd.Csv = file;
}

// One entry here is enough for both Parse and --help. The outputs and --csv refuse a repeat; the
// others simply store again, so the last --size, --code or --printer wins, as does the later of
// --progress and --no-progress. --printer and -o count as IsOutput only for the listing: they
// choose no output, and Parse checks at the end that they come with --print.
const TOption kOptions[] = {
    {"--pdf", "FILE", "a file name", true,
     "one PDF, one page per label at the label's own size;\n"
     "FILE - writes it to stdout",
     [](TCommand& c, const std::string& n, const std::string& v) { SetOutput(c, TOutput::Pdf, n); c.Target = v; }},
    {"--png", "DIR", "a folder name", true,
     "one PNG per page, DIR/label-0001.png, ... (300 dpi);\n"
     "DIR is created when missing; label-NNNN.png files of\n"
     "an earlier, longer job there are removed",
     [](TCommand& c, const std::string& n, const std::string& v) { SetOutput(c, TOutput::Png, n); c.Target = v; }},
    {"--json", nullptr, nullptr, true, "the report as built, as JSON on stdout",
     [](TCommand& c, const std::string& n, const std::string&) { SetOutput(c, TOutput::Json, n); }},
    {"--print", nullptr, nullptr, true, "print through CUPS; prints the job ids, one per line",
     [](TCommand& c, const std::string& n, const std::string&) { SetOutput(c, TOutput::Print, n); }},
    {"--printer", "NAME", "a printer name", true, "with --print: the queue (default: the system's default)",
     [](TCommand& c, const std::string&, const std::string& v) { c.Printer = v; }},
    {"-o", "NAME=VALUE", "NAME=VALUE", true,
     "with --print: an option of the queue's driver, as lp\n"
     "takes it (AutoCut=False, CutLabel=10, HalfCut=True,\n"
     "AutoEject=False); may be given more than once. One the\n"
     "queue does not offer is refused before anything is sent",
     [](TCommand& c, const std::string& n, const std::string& v) {
         // Splits at the first '=', so the value may hold more of them: "A=b=c" stores "b=c" under
         // "A". An empty name is refused, an empty value is kept, and a name given again replaces
         // its earlier value.
         const std::size_t eq = v.find('=');
         if (eq == 0 || eq == std::string::npos) throw EUsage(n + " needs NAME=VALUE, not " + Quoted(v));
         c.DriverOptions[v.substr(0, eq)] = v.substr(eq + 1);
     }},
    {"--csv", "FILE", "a file name", false,
     "one job per data row of the CSV file FILE (- reads\n"
     "stdin), all their labels to the one output; see\n"
     "\"CSV files\" below",
     SetCsv},
    {"--size", "9mm|12mm", "a value", false, "tape width (simple)",
     [](TCommand& c, const std::string&, const std::string& v) { c.Request.Size = v; }},
    {"--code", "CODE", "a value", false,
     "a code before each label's text (simple): code128,\n"
     "qr or datamatrix",
     [](TCommand& c, const std::string&, const std::string& v) { c.Request.Code = v; }},
    {"--yes", nullptr, nullptr, false,
     "answer Yes to the job's confirmations (default: No);\n"
     "with --csv, those of every row",
     [](TCommand& c, const std::string&, const std::string&) { c.Request.Yes = true; }},
    {"--progress", nullptr, nullptr, false,
     "show the progress line on stderr from the start,\n"
     "however short the job (default: once the job has\n"
     "run for a second; only when stderr is a terminal)",
     [](TCommand& c, const std::string&, const std::string&) { c.Progress = true; }},
    {"--no-progress", nullptr, nullptr, false, "never show the progress line",
     [](TCommand& c, const std::string&, const std::string&) { c.Progress = false; }},
    {"--help", nullptr, nullptr, false, "this text",
     [](TCommand& c, const std::string&, const std::string&) { c.Help = true; }},
    {"--version", nullptr, nullptr, false, "the program's version",
     [](TCommand& c, const std::string&, const std::string&) { c.Version = true; }},
};

// Matches the full name only; a shortened "--prin" is unknown. "-h" is turned into "--help" here
// and so has no line of its own in the listing. The pointer leads into the static table and stays
// valid.
const TOption* FindOption(const std::string& name) {
    const std::string n = name == "-h" ? "--help" : name;
    for (const TOption& o : kOptions)
        if (n == o.Name) return &o;
    return nullptr;
}

// Prints one half of the table, in table order: the output options for true, the rest for false.
void PrintOptions(bool outputs) {
    for (const TOption& o : kOptions) {
        if (o.IsOutput != outputs) continue;
        const std::string left = std::string(o.Name) + (o.Arg ? std::string(" ") + o.Arg : "");
        std::string help = o.Help;
        // The 20 spaces are the two leading ones plus the 18-wide column of the printf below, so
        // continued lines start under the first. The search resumes behind each line break, which
        // keeps it from finding the same one again.
        for (std::size_t nl = help.find('\n'); nl != std::string::npos; nl = help.find('\n', nl + 1))
            help.insert(nl + 1, std::string(20, ' '));
        // %-18s pads but does not cut: an option with its Arg of 18 characters or more would run
        // straight into its help text. "--size 9mm|12mm" takes 15.
        std::printf("  %-18s%s\n", left.c_str(), help.c_str());
    }
}

// The lines under a kind's name: its summary, then its fields, one
// "Name=...  what it takes" each.
std::string KindHelp(const std::string& summary, const THelpEntries& fields) {
    // The summary is indented as one paragraph; after a blank line each field
    // is a tag with its description beside it, continued under it, as
    // help2man turns them into the manual page's tagged paragraphs.
    constexpr std::size_t kIndent = 2, kTagWidth = 20, kWidth = 80;
    std::string help;
    std::istringstream lines(summary);
    // The summary keeps its own line breaks and is not wrapped again, unlike the descriptions
    // below.
    for (std::string line; std::getline(lines, line);) help += std::string(kIndent, ' ') + line + "\n";
    if (!fields.empty()) help += "\n";
    for (const auto& [tag, desc] : fields) {
        std::string line = std::string(kIndent, ' ') + tag;
        // Descriptions start at column 22 if at least two spaces fit after the tag. A tag of 10
        // characters makes a line of 12 and gets 10 spaces; one of 18 gets the minimum of 2. A tag
        // of 19 no longer fits, so its description starts at column 23.
        line += std::string(line.size() + 2 <= kIndent + kTagWidth ? kIndent + kTagWidth - line.size() : 2, ' ');
        // Measured after the padding, so continued lines also align under a tag that was too long.
        const std::size_t column = line.size();
        // Reading by words folds line breaks and repeated spaces in the description into single
        // spaces.
        std::istringstream words(desc);
        bool first = true;
        for (std::string word; words >> word; first = false) {
            // The 1 is the joining space, and a line may fill all 80 columns: at 75, a word of 4
            // still fits and one of 5 wraps. The first word stays beside its tag whatever its
            // length, and a word is not split even if it alone exceeds the width.
            if (!first && line.size() + 1 + word.size() > kWidth) {
                help += line + "\n";
                line = std::string(column, ' ') + word;
            } else {
                line += (first ? "" : " ") + word;
            }
        }
        // Writes the line still being filled; a field without a description gets its tag line here
        // too.
        help += line + "\n";
    }
    return help;
}

} // namespace

void PrintHelp() {
    std::printf(
        "Usage: %s KIND [Field=Value ...] [TEXT ...] OUTPUT [OPTIONS]\n"
        "  or:  %s KIND --csv FILE [Field=Value ...] OUTPUT [OPTIONS]\n"
        "\n"
        "Builds the labels of one job, as the program's dialog of that kind does, and\n"
        "sends them to one output; with --csv, one job for each row of a CSV file, all\n"
        "their labels to the one output.\n"
        "\n"
        "Output (exactly one):\n",
        kProg, kProg);
    PrintOptions(true);
    std::printf(
        "\n"
        "Tape labels are pages of the tape's height and the label's length; block\n"
        "strips (general-2mbps, tie-cable, martis-subs) come as A4 portrait pages\n"
        "(PNG at 300 dpi: 2480 x 3508 px).\n"
        "\n"
        "Options:\n");
    PrintOptions(false);
    // This text is a printf format, so a literal percent sign in it must be doubled. Its three %zu
    // take, in order, the limit for a text, the limit for a CSV cell and the page limit.
    std::printf(
        "  --NAME=VALUE      the same as --NAME VALUE\n"
        "  --                end of options: every later argument is a TEXT, even\n"
        "                    one that starts with '-' or looks like Field=Value\n"
        "\n"
        "An argument NAME=VALUE whose NAME is an identifier sets the kind's field NAME;\n"
        "fields start from the dialog's start values. Other arguments are TEXTs, one\n"
        "label line each: a TEXT holds no line break. A value, a TEXT, a line of stdin\n"
        "and a CSV cell hold at most %zu KiB, as does each text of a saved report.\n"
        "Each label is drawn into the output as soon as it is made, so memory stays\n"
        "the same however long the job. Nothing reaches the output until the job's\n"
        "last label is sound: a job refused or failed half-way (a line too long, a\n"
        "label too long, one label too many) writes nothing to stdout, leaves the\n"
        "--pdf file and the --png folder as they were and prints nothing. Until then\n"
        "a PDF or PNG file waits beside its target, and stdout's PDF or JSON in the\n"
        "temporary folder ($TMPDIR, else /tmp).\n"
        "Messages and confirmation questions go to stderr. On a terminal, a job that\n"
        "takes more than a second shows there how far it has come, on one line that\n"
        "is wiped at the end.\n"
        "\n"
        "CSV files:\n"
        "  The first row, the header, names the columns: each one a field of the kind\n"
        "  (Text for simple) in any case, none twice. Every later row is one job: the\n"
        "  Field=Value arguments, then the row's cells that are not empty, as if given\n"
        "  after them. The rows' labels go to the output in row order; a row whose\n"
        "  cells are all empty is skipped. Rows are counted from 1 below the header.\n"
        "  A refused row stops the job, which writes nothing, its message after\n"
        "  \"row N: \". The file is RFC 4180 CSV in UTF-8: cells separated by commas,\n"
        "  quoted with \" when they hold a comma, a quote (written \"\") or a line\n"
        "  break; rows end at CR LF, LF or CR; a byte-order mark is skipped. A cell is\n"
        "  taken as it stands, spaces too, and holds at most %zu KiB; a field is one\n"
        "  line, so a line break in a cell is refused.\n"
        "\n"
        "Exit status:\n"
        "  0  the labels were built and written\n"
        "  2  the entries were refused; the dialog's message is on stderr (with --csv\n"
        "     after \"row N: \"), or a CSV file has no row to print\n"
        "  1  any other error (unknown kind or option, no output, a value that is\n"
        "     not a number, a job over %zu pages, a CSV file that is not sound or\n"
        "     names an unknown field (the line is named), export or print failure)\n"
        "\n"
        "Kinds, each with its fields (Field=Value arguments, or columns with --csv):\n",
        kMaxTextBytes / 1024, kMaxTextBytes / 1024, TfrxReport::kMaxPages);
    // Names and help texts are passed as arguments, not as the format, so a percent sign in a
    // kind's summary prints as it stands.
    for (const TBatchKind* k : SortedKinds())
        std::printf("\n%s:\n%s", k->Name.c_str(), KindHelp(k->Summary, k->FieldHelp).c_str());
}

namespace {

// Tests only the part before the first '=': "StacA=" and "StacA=x=y" are fields, while "=x", "2=x"
// and "a b=c" are TEXTs. Whether the kind has such a field is not checked here.
bool IsFieldArg(const std::string& a) {
    const std::size_t eq = a.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    // Plain ASCII ranges keep the result independent of the locale and leave out the bytes of
    // UTF-8 letters, which may be negative as char and must not be passed to isalpha.
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!alpha(a[0])) return false;
    for (std::size_t i = 1; i < eq; ++i)
        if (!alpha(a[i]) && !digit(a[i])) return false;
    return true;
}

// A lone "-" is not an option, since it names stdin or stdout as a file. "--" and "-5" do count as
// options.
bool LooksLikeOption(const std::string& a) { return a.size() > 1 && a[0] == '-'; }

} // namespace

// Goes through the arguments once, left to right, applying each option as it is met. Checks that
// depend on several options wait until the loop is done, so "--printer X --print" and "--print
// --printer X" are equally good.
TCommand Parse(int argc, char** argv) {
    TCommand cmd;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Only the first "--" is dropped; a later one is a TEXT.
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && LooksLikeOption(a)) {
            // "--name=value" is "--name value" for the options that take a value.
            const std::size_t eq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
            // With eq at npos, substr takes the whole argument. That covers single-dash options,
            // which have no '=' form: "-o=A=b" is looked up whole and is unknown.
            const std::string name = a.substr(0, eq);
            const TOption* o = FindOption(name);
            if (!o) throw EUsage("unknown option " + Quoted(name));
            std::string value;
            if (!o->Arg) {
                if (eq != std::string::npos) throw EUsage(name + " takes no value");
            } else if (eq != std::string::npos) {
                // This form can pass a value that begins with a dash, as in "--png=-out", which
                // the separate form refuses.
                value = a.substr(eq + 1);
            } else if (i + 1 < argc && !LooksLikeOption(argv[i + 1])) {
                // An option is never taken for a value: "--pdf --json" lacks the file.
                value = argv[++i];
            }
            // Catches every way to leave the value out: "--pdf" as the last argument, "--pdf
            // --json", "--pdf=" and an empty argument after "--pdf".
            if (o->Arg && value.empty()) throw EUsage(name + " needs " + o->Needs);
            // A mistake found here or above throws at once, even if --help or --version is also
            // given.
            o->Apply(cmd, name, value);
            continue;
        }
        // The kind is the first argument that is not an option, even one that looks like
        // Field=Value. After "--" no kind is taken, so it has to come before.
        if (cmd.Kind.empty() && !optionsEnded) {
            cmd.Kind = a;
        } else if (!optionsEnded && IsFieldArg(a)) {
            const std::size_t eq = a.find('=');
            // Each field is stored twice. Fields serves kinds that need only the values; Args
            // keeps fields and TEXTs in one sequence, which cable-flags needs to tell what was
            // given before a "+" from what came after it.
            cmd.Request.Fields.emplace_back(a.substr(0, eq), a.substr(eq + 1));
            cmd.Request.Args.push_back({true, a.substr(0, eq), a.substr(eq + 1)});
        } else {
            cmd.Request.Texts.push_back(a);
            cmd.Request.Args.push_back({false, "", a});
        }
    }
    // Must come before the checks below, or "--help" alone would be refused for lacking a kind and
    // an output.
    if (cmd.Help || cmd.Version) return cmd;
    if (cmd.Kind.empty()) throw EUsage("no label kind given; kinds: " + KindNames());
    if (cmd.Output == TOutput::None) throw EUsage("no output: give one of --pdf FILE, --png DIR, --json, --print");
    // Printer is an optional, so this tells "not given" from a given name and refuses the option
    // instead of ignoring it with another output.
    if (cmd.Printer && cmd.Output != TOutput::Print) throw EUsage("--printer goes with --print");
    if (!cmd.DriverOptions.empty() && cmd.Output != TOutput::Print) throw EUsage("-o goes with --print");
    return cmd;
}

// The match is exact, case included. Parse does not call this, so a command it returns may still
// name an unknown kind. The result refers to the registered kind itself.
const TBatchKind& FindKind(const std::string& name) {
    for (const TBatchKind& k : BatchKinds())
        if (k.Name == name) return k;
    throw EUsage("unknown kind " + Quoted(name) + "; kinds: " + KindNames());
}

} // namespace qm
