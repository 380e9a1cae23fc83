// The system shelf kinds of quillmark-batch (atn-shelf, ng-shelf, sas-d):
// Field=Value over the record's start values, the dialogs' own checks
// (exit 2 with their message alone) and their labels; and what every kind
// over a record refuses: a value holding a line break, TEXT arguments and
// --size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/BatchRun.h"

namespace {

using namespace batchtest;

// Texts holds the JSON strings with their quotes and in page order, so a label that is missing,
// extra or in the wrong place fails the case.
struct TJobCase {
    const char* Name;
    std::vector<std::string> Args;
    std::vector<std::string> Texts;   // JSON strings, one page each
};

TEST(SystemKinds, RecordsGiveTheDialogsLabels) {
    // Fields not given keep their start values: shelf 1, VLAN 1 and, for sas-d, the faults number
    // 10214. An empty circuit or serial makes no label, and "Faults=" takes the faults label away.
    // A blank counts as a value: two blanks for NodeIP print as "IP" and three blanks. "%s" and
    // "%d" are plain text and only change to capitals. In "n\xff" "1" the literal is split because
    // the hex escape would otherwise take in the 1 as another digit.
    const TJobCase cases[] = {
        {"AtnNodeAloneAfterItsShelf",
         {"atn-shelf", "Shelf=3", "NodeID=skn+001", "NodeIP=192.168.1.91"},
         {"\"SHELF 3\"", "\"SKN+001\"", "\"IP 192.168.1.91\""}},
        {"AtnStartShelfAndBlanks", {"atn-shelf", "NodeID= ", "NodeIP=  "}, {"\"SHELF 1\"", "\" \"", "\"IP   \""}},
        {"NgPrefixesEveryLabel",
         {"ng-shelf", "Shelf=2", "NodeID=SKN+001", "NodeIP=192.168.1.91", "ManIP=10.1.15.1", "Mask=255.255.255.248"},
         {"\"SHELF 2\"", "\"NODE ID SKN+001\"", "\"NODE IP 192.168.1.91\"", "\"MAN IP 10.1.15.1\"",
          "\"MASK 255.255.255.248\""}},
        {"SasdStartFaultsNumberIsPrinted",
         {"sas-d", "NodeID=skn+001", "NodeIP=192.168.1.91", "VLAN=2", "Serial=ws2637997"},
         {"\"SHELF 1\"", "\"SKN+001\"", "\"IP 192.168.1.91\"", "\"VLAN 2\"", "\"SERIAL WS2637997\"",
          "\"FAULTS TEL 10214\""}},
        {"SasdEmptyFaultsLeavesItsLabelOut",
         {"sas-d", "NodeID=N", "NodeIP=A", "Faults="}, {"\"SHELF 1\"", "\"N\"", "\"IP A\"", "\"VLAN 1\""}},
        {"SasdSevenLabelsNegativeShelfEntriesAsTyped",
         {"sas-d", "Shelf=-5", "NodeID=%s[1]", "NodeIP=A", "VLAN=2147483647", "Circuit=tml1005635",
          "Serial=WS2637997", "Faults=0800 %d"},
         {"\"SHELF -5\"", "\"%S[1]\"", "\"IP A\"", "\"VLAN 2147483647\"", "\"CIRCUIT TML1005635\"",
          "\"SERIAL WS2637997\"", "\"FAULTS TEL 0800 %D\""}},
        // Bytes that are not UTF-8 print as the replacement character, and
        // the letters around them still in capitals.
        {"SasdNotUtf8StillInCapitals",
         {"sas-d", "NodeID=n\xff" "1", "NodeIP=a", "Serial=ws\xc3"},
         {"\"SHELF 1\"", "\"N\xef\xbf\xbd" "1\"", "\"IP A\"", "\"VLAN 1\"", "\"SERIAL WS\xef\xbf\xbd\"",
          "\"FAULTS TEL 10214\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> args = c.Args;
        args.push_back("--json");
        const TResult r = Batch(args);
        ASSERT_EQ(r.Code, 0) << r.Err;
        // A job that succeeds writes nothing to stderr, not even a warning.
        EXPECT_EQ(r.Err, "");
        EXPECT_EQ(Texts(r), c.Texts);
    }
}

struct TRefusalCase {
    const char* Name;
    std::vector<std::string> Args;
    int Code;
    const char* Err;   // exit 2: all of stderr; exit 1: a part of it
};

TEST(SystemKinds, RefusalsAndErrors) {
    // Where several things are wrong, the case fixes which one is reported: ng-shelf without
    // fields names only the node ID, and sas-d names the missing node ID before VLAN 0. 2147483648
    // is one more than a 32-bit integer holds, "2a" shows that the whole value has to be a number,
    // and "NodeId" that field names are case-sensitive.
    const TRefusalCase cases[] = {
        {"AtnNeedsNodeId", {"atn-shelf", "NodeIP=A"}, 2, "Node ID needs a value\n"},
        {"AtnNeedsNodeIp", {"atn-shelf", "NodeID=N"}, 2, "Node IP needs a value\n"},
        {"NgFirstRefusalOnly", {"ng-shelf"}, 2, "Node ID needs a value\n"},
        {"NgNeedsManagementIp", {"ng-shelf", "NodeID=N", "NodeIP=A", "Mask=M"}, 2, "Management IP needs a value\n"},
        {"NgNeedsMask", {"ng-shelf", "NodeID=N", "NodeIP=A", "ManIP=M"}, 2, "Management IP Mask needs a value\n"},
        {"SasdNodeBeforeVlan", {"sas-d", "NodeIP=A", "VLAN=0"}, 2, "Node ID needs a value\n"},
        {"SasdVlanZero", {"sas-d", "NodeID=N", "NodeIP=A", "VLAN=0"}, 2, "VLAN must be more than 0\n"},
        {"SasdVlanNegative", {"sas-d", "NodeID=N", "NodeIP=A", "VLAN=-5"}, 2, "VLAN must be more than 0\n"},
        {"SasdVlanNotANumber", {"sas-d", "NodeID=N", "NodeIP=A", "VLAN=2a"}, 1, "\"2a\" is an invalid integer"},
        {"ShelfOutOfRange", {"atn-shelf", "NodeID=N", "NodeIP=A", "Shelf=2147483648"}, 1,
         "\"2147483648\" is an invalid integer"},
        {"NgUnknownField", {"ng-shelf", "NodeId=N"}, 1, "Unknown field \"NodeId\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> args = c.Args;
        args.push_back("--json");
        const TResult r = Batch(args);
        EXPECT_EQ(r.Code, c.Code) << r.Err;
        // With exit 2 the whole of stderr must match, so a program name in front or a second
        // refusal after the first would fail. With exit 1 the message has more around it, and only
        // the telling part is looked for.
        if (c.Code == 2)
            EXPECT_EQ(r.Err, c.Err);
        else
            EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
    }
}

// Every kind over a record, the fibre kinds included, takes one line per
// field value and nothing but its fields.
TEST(RecordKinds, LineBreaksStrayTextsAndSizeAreRefused) {
    // The kind comes first and a text field second, because the loop below rewrites v[1] to put a
    // line break in it. Each job must be one its kind accepts, so that a later refusal can only
    // come from what was added.
    const std::vector<std::string> valid[] = {
        {"atn-shelf", "NodeID=N", "NodeIP=A"},
        {"ng-shelf", "NodeID=N", "NodeIP=A", "ManIP=M", "Mask=K"},
        {"sas-d", "NodeID=N", "NodeIP=A"},
        {"ifc", "RackA=2A4", "RackB=1B6"},
        {"tails", "Traffic=T", "SysSys=A", "SysRem=B", "ThreeMSys=C", "ThreeMRem=D", "EquipType=E"},
        {"3m-drawer", "StacA=CBG", "StacB=KBTX", "RemStac=PTB", "Distance=1"},
    };
    // After "--" even "Shelf=7" is a TEXT argument, although atn-shelf has a field of that name.
    struct {
        const char* Name;
        std::vector<std::string> More;   // put after the valid arguments
        const char* Err;
    } const cases[] = {
        {"TextArgument", {"5"}, "takes no TEXT arguments (\"5\")"},
        {"TextAfterEndOfOptions", {"--", "Shelf=7"}, "takes no TEXT arguments (\"Shelf=7\")"},
        {"SizeOption", {"--size", "12mm"}, "--size is for simple labels"},
    };
    for (const auto& v : valid) {
        SCOPED_TRACE(v.front());
        std::vector<std::string> plain = v;
        plain.push_back("--json");
        const TResult ok = Batch(plain);
        // Shows first that the job is accepted as it stands; otherwise the refusals below would
        // prove nothing.
        ASSERT_EQ(ok.Code, 0) << ok.Err;

        // The first field's value with a line break in it: LF, CR LF, CR.
        const std::string field = v[1].substr(0, v[1].find('='));
        // With NodeID=N the values tried are X and Y with LF, CR LF or CR between them; a CR alone
        // counts as a line break too.
        for (const char* cut : {"\n", "\r\n", "\r"}) {
            std::vector<std::string> a = v;
            a[1] = field + "=X" + cut + "Y";
            a.push_back("--json");
            const TResult r = Batch(a);
            EXPECT_EQ(r.Code, 1) << r.Err;
            EXPECT_NE(r.Err.find("The value of " + field + " holds a line break"), std::string::npos) << r.Err;
            EXPECT_EQ(r.Out, "");
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            // Starts from plain, which already has --json, because what follows "--" is no longer
            // read as an option: --json added at the end would itself become a TEXT argument.
            std::vector<std::string> a = plain;
            a.insert(a.end(), c.More.begin(), c.More.end());
            const TResult r = Batch(a);
            EXPECT_EQ(r.Code, 1) << r.Err;
            EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
            EXPECT_EQ(r.Out, "");
        }
    }
}

TEST(SystemKinds, HelpListsTheKindsWithTheirFields) {
    const TResult r = Batch({"--help"});
    ASSERT_EQ(r.Code, 0);
    // The line feeds around each string tie it to a whole line, with kinds at the left margin and
    // fields indented by two blanks. KindsFromHelp in the report tests reads this same layout, so
    // a change to it has to be made there as well.
    for (const char* s : {"\natn-shelf:\n", "\nng-shelf:\n", "\nsas-d:\n", "\n  NodeID=...          text, in capitals\n",
                          "\n  VLAN=...            whole number\n", "\n  Mask=...            text, in capitals\n",
                          "\n  Faults=...          text, in capitals\n"})
        EXPECT_NE(r.Out.find(s), std::string::npos) << s;
}

} // namespace
