/*
 * Turns a queue's PPD into plain data and holds a print run against it. ReadPpd fills a
 * TQueueInfo, which CheckOptions searches for the user's options and CheckMedia for the papers.
 * GroupByMedium cuts the page sequence into runs by the text MediumOf gives each page, and
 * CheckMedia takes those runs, so grouping comes first. Both checks return quietly or throw
 * EReportError with a sentence for the user. Nothing is shared between calls.
 */
#include "print/QueueInfo.h"

#include "print/CupsLibrary.h"
#include "report/Errors.h"
#include "report/ReportModel.h"

#include <cstring>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace qm {

namespace detail {
// Declared here and again in ReportPrinter.cpp, not in the header: a change of signature has to be
// made in both places.
TQueueInfo ReadPpd(const std::string& name, const std::string& ppdPath);
}

namespace {

// A PPD gives lengths in points, 72 to the inch: 595 pt becomes 209.9 mm.
constexpr double kMmPerPt = 25.4 / 72;

// The options that describe the paper: they belong to every page, not to the job.
bool PaperOption(const char* keyword) {
    for (const char* p : {"PageSize", "PageRegion", "ImageableArea", "PaperDimension"})
        if (std::strcmp(keyword, p) == 0) return true;
    return false;
}

// One decimal at most, with a decimal point in every locale: 11.99 gives "12", 40.25 gives "40.3".
// MediumOf builds its text from this, so papers that round alike count as one medium.
std::string MmFigure(double mm) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, std::round(mm * 10) / 10, std::chars_format::fixed, 1);
    std::string s(buf, r.ptr);
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

// "A, B and C"; "A or B" with the word given.
std::string Listed(const std::vector<std::string>& items, const char* last) {
    std::string s;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) s += i + 1 == items.size() ? std::string(" ") + last + " " : ", ";
        s += items[i];
    }
    return s;
}

// "Page 3", "Pages 3–5, 8" (report pages, 1-based, each once, in order).
std::string PagesNamed(const std::set<std::size_t>& pages) {
    std::string s;
    // The inner loop moves the iterator past a run of neighbours, so the for has no step of its
    // own. {2, 3, 4, 7} gives 3–5, then 8.
    for (auto it = pages.begin(); it != pages.end();) {
        const std::size_t first = *it;
        std::size_t last = first;
        while (++it != pages.end() && *it == last + 1) last = *it;
        if (!s.empty()) s += ", ";
        s += std::to_string(first + 1);
        if (last > first) s += "\u2013" + std::to_string(last + 1);
    }
    return (pages.size() == 1 ? "Page " : "Pages ") + s;
}

bool Near(double a, double b, double tol) { return std::fabs(a - b) <= tol; }

} // namespace

// Null when the queue has no option of exactly this name. The pointer leads into Options and holds
// only while that vector is unchanged.
const TQueueOption* TQueueInfo::Option(const std::string& name) const {
    for (const TQueueOption& o : Options)
        if (o.Name == name) return &o;
    return nullptr;
}

bool TQueueInfo::TakesTape() const {
    // The empty test matters: all_of is true for an empty list, which would make a queue without
    // listed papers a tape queue. The shorter side is measured, so a size listed sideways counts
    // too.
    return !Papers.empty() && std::all_of(Papers.begin(), Papers.end(), [](const TQueuePaper& p) {
        return std::min(p.WidthMm, p.LengthMm) <= 62;
    });
}

namespace detail {

// The queue's description from its PPD file.
TQueueInfo ReadPpd(const std::string& name, const std::string& ppdPath) {
    TQueueInfo info;
    info.Name = name;
    const TCupsLibrary& c = Cups();
    ppd_file_t* ppd = c.ppdOpenFile(ppdPath.c_str());
    // HasPpd stays false here: CheckMedia then lets every medium through, while CheckOptions,
    // finding no options, refuses any that is given.
    if (!ppd) return info;
    info.HasPpd = true;
    for (int g = 0; g < ppd->num_groups; ++g) {
        const ppd_group_t& group = ppd->groups[g];
        for (int i = 0; i < group.num_options; ++i) {
            const ppd_option_t& o = group.options[i];
            if (PaperOption(o.keyword)) continue;
            TQueueOption opt;
            opt.Name = o.keyword;
            // The PPD's display text may be empty; the keyword then stands in, as the value does
            // for a choice below.
            opt.Text = o.text[0] ? o.text : o.keyword;
            opt.Default = o.defchoice;
            for (int k = 0; k < o.num_choices; ++k)
                opt.Choices.push_back({o.choices[k].choice, o.choices[k].text[0] ? o.choices[k].text : o.choices[k].choice});
            info.Options.push_back(std::move(opt));
        }
    }
    for (int i = 0; i < ppd->num_sizes; ++i) {
        const ppd_size_t& s = ppd->sizes[i];
        // The custom range is carried by CustomSize and its limits below; as a paper, this entry's
        // dimensions would count in TakesTape and CheckMedia.
        if (std::strcmp(s.name, "Custom") == 0) continue;
        info.Papers.push_back({s.name, s.width * kMmPerPt, s.length * kMmPerPt});
    }
    info.CustomSize = ppd->variable_sizes != 0;
    for (int k = 0; k < 2; ++k) {
        info.CustomMinMm[k] = ppd->custom_min[k] * kMmPerPt;
        info.CustomMaxMm[k] = ppd->custom_max[k] * kMmPerPt;
    }
    // Everything kept was copied into strings and numbers above, as the PPD's memory ends here.
    c.ppdClose(ppd);
    return info;
}

} // namespace detail

void CheckOptions(const TQueueInfo& queue, const std::map<std::string, std::string>& options) {
    // The map runs in name order, so of several wrong options the alphabetically first is
    // reported.
    for (const auto& [name, value] : options) {
        const TQueueOption* o = queue.Option(name);
        if (!o) {
            std::vector<std::string> names;
            for (const TQueueOption& q : queue.Options) names.push_back(q.Name);
            std::sort(names.begin(), names.end());
            if (names.empty())
                throw EReportError("The printer " + queue.Name + " has no options of its own: " + name +
                                   " cannot be set.");
            throw EReportError("The printer " + queue.Name + " has no option " + name + "; it offers " +
                               Listed(names, "and") + ".");
        }
        bool listed = false;
        for (const TQueueChoice& ch : o->Choices) listed = listed || ch.Value == value;
        if (!listed) {
            std::vector<std::string> values;
            for (const TQueueChoice& ch : o->Choices) values.push_back(ch.Value);
            throw EReportError("The option " + name + " of the printer " + queue.Name + " takes " +
                               Listed(values, "or") + ", not " + (value.empty() ? "an empty value" : value) + ".");
        }
    }
}

TMediaGroup MediumOf(const TfrxReportPage& page) {
    const bool landscape = page.Orientation() == poLandscape;
    const double across = landscape ? page.PaperHeight : page.PaperWidth;
    const double along = landscape ? page.PaperWidth : page.PaperHeight;
    TMediaGroup g;
    // Tested before the tape case, and both ways round: a landscape A4 page would otherwise become
    // "210 mm tape". A landscape page 40 mm wide and 12 mm high falls through to "12 mm tape".
    if ((Near(across, 210, 0.05) && Near(along, 297, 0.05)) || (Near(across, 297, 0.05) && Near(along, 210, 0.05))) {
        g.Medium = "A4";
    } else if (landscape) {
        g.Tape = true;
        g.TapeMm = across;
        g.Medium = MmFigure(across) + " mm tape";
    } else {
        g.Medium = MmFigure(across) + " x " + MmFigure(along) + " mm paper";
    }
    return g;
}

std::vector<TMediaGroup> GroupByMedium(const TfrxReport& report, const std::vector<std::size_t>& sequence) {
    std::vector<TMediaGroup> groups;
    for (std::size_t i : sequence) {
        TMediaGroup g = MediumOf(report.Page(i));
        // Only the last group is compared, which keeps the print order: A4, tape, A4 makes three
        // groups, not two.
        if (groups.empty() || groups.back().Medium != g.Medium) groups.push_back(std::move(g));
        groups.back().Sequence.push_back(i);
    }
    return groups;
}

void CheckMedia(const TQueueInfo& queue, const std::vector<TMediaGroup>& groups) {
    if (!queue.HasPpd) return;
    const bool tapeQueue = queue.TakesTape();
    // Tape widths are matched to the driver's own sizes within half a
    // millimetre (its 12 mm tape is 34 pt wide, 11.99 mm).
    auto listsWidth = [&](double mm) {
        return std::any_of(queue.Papers.begin(), queue.Papers.end(),
                           [&](const TQueuePaper& p) { return Near(p.WidthMm, mm, 0.5); });
    };
    auto custom = [&](double across, double along) {
        return queue.CustomSize && across >= queue.CustomMinMm[0] - 0.05 && across <= queue.CustomMaxMm[0] + 0.05 &&
               along >= queue.CustomMinMm[1] - 0.05 && along <= queue.CustomMaxMm[1] + 0.05;
    };
    const bool listsA4 = std::any_of(queue.Papers.begin(), queue.Papers.end(), [](const TQueuePaper& p) {
        return Near(p.WidthMm, 210, 1) && Near(p.LengthMm, 297, 1);
    });
    std::vector<std::string> refusedMedia;
    std::map<std::string, std::set<std::size_t>> refused;
    for (const TMediaGroup& g : groups) {
        bool takes;
        // On a tape queue only the listed widths decide; the custom range is not asked.
        if (tapeQueue) takes = g.Tape && listsWidth(g.TapeMm);
        else if (g.Medium == "A4") takes = listsA4 || custom(210, 297);
        else if (g.Tape) takes = listsWidth(g.TapeMm) || custom(g.TapeMm, 1);
        else takes = custom(1, 1);   // another paper: only a queue of custom sizes may take it
        if (takes) continue;
        // The map sorts by name, so this list keeps the order in which the media were first
        // refused. The page sets merge copies and separate runs, naming each page once.
        if (!refused.count(g.Medium)) refusedMedia.push_back(g.Medium);
        refused[g.Medium].insert(g.Sequence.begin(), g.Sequence.end());
    }
    if (refused.empty()) return;
    std::string takes;
    if (tapeQueue) {
        std::vector<double> widths;
        // Rounded to half a millimetre, 11.99 becomes 12, and tapes differing only in length fall
        // together. Sorting must precede unique, which drops only neighbours.
        for (const TQueuePaper& p : queue.Papers) widths.push_back(std::round(std::min(p.WidthMm, p.LengthMm) * 2) / 2);
        std::sort(widths.begin(), widths.end());
        widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
        const bool wrongTape = std::all_of(refusedMedia.begin(), refusedMedia.end(), [](const std::string& m) {
            // Relies on the ending MediumOf gives its tape text; a change there must be made here
            // too. Widths are listed only when every refused medium is tape, otherwise "tape only"
            // says enough.
            return m.size() > 5 && m.compare(m.size() - 5, 5, " tape") == 0;
        });
        if (wrongTape) {
            std::vector<std::string> w;
            for (double x : widths) w.push_back(MmFigure(x));
            takes = "tape of " + Listed(w, "and") + " mm only";
        } else {
            takes = "tape only";
        }
    } else {
        takes = listsA4 ? "A4 only" : "none of these";
    }
    std::string msg;
    // One clause for each refused medium: pages {2, 3, 4} of A4 give "Pages 3–5 are A4".
    for (const std::string& m : refusedMedia) {
        if (!msg.empty()) msg += "; ";
        msg += PagesNamed(refused[m]) + (refused[m].size() == 1 ? " is " : " are ") + m;
    }
    throw EReportError(msg + "; the printer " + queue.Name + " takes " + takes + ".");
}

} // namespace qm
