// The 3M drawer kind's Route: shown in a drop-down list, it takes an item's
// text or its index and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/BatchRun.h"

namespace {

using namespace batchtest;

TEST(Drawer3MRoute, ItemTextOrIndexSelectsTheRouteAnythingElseIsAnError) {
    const struct {
        const char* Route;
        int Code;
        const char* Expect;   // a cable label's text leaf, or the error on stderr
    } cases[] = {
        {"OFSU", 0, "\"CBG-KBTX OFSU 0001 (24)\""},
        {"1", 0, "\"CBG-KBTX OFSU 0001 (24)\""},
        {"0", 0, "\"CBG-KBTX OFSO 0001 (24)\""},
        {"OFSX", 1, "Route takes one of the items"},
        {"2", 1, "Route takes one of the items"},
        {"", 1, "Route takes one of the items"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Route);
        const TResult r = Batch({"3m-drawer", "--json", "StacA=KBTX", "StacB=CBG", "EndPointInfo=false",
                                 std::string("Route=") + k.Route});
        EXPECT_EQ(r.Code, k.Code) << r.Err;
        if (k.Code != 0) {
            EXPECT_NE(r.Err.find(k.Expect), std::string::npos) << r.Err;
            EXPECT_EQ(r.Out, "");
            continue;
        }
        bool found = false;
        for (const std::string& leaf : FlattenJson(r.Out))
            found = found || leaf.find(std::string(".text=") + k.Expect) != std::string::npos;
        EXPECT_TRUE(found) << r.Out;
    }
}

} // namespace
