// Reporting the handle repairs a load made (see handle_repair.h).
#include "cad/dxf/handle_repair.h"

#include <string>

#include "cad/dxf/dxf_error.h"

namespace dravik::cad {

// The line of the n-th group 5 (or 105) tag naming a handle, counted over
// the whole text; 0 when there are fewer.  Only a file that gave a handle
// twice is looked through.
long handleLine(std::string_view text_, Handle h, int occurrence) {
    long line = 0;
    bool handleCode = false, afterSeedName = false;
    std::size_t at = 0;
    for (std::size_t k = 0; at < text_.size(); ++k) {
        std::size_t nl = text_.find('\n', at);
        if (nl == std::string_view::npos) nl = text_.size();
        std::string_view v = text_.substr(at, nl - at);
        while (!v.empty() && (v.back() == '\r' || v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
        ++line;
        at = nl + 1;
        if (k % 2 == 0) {
            handleCode = (v == "5" || v == "105") && !afterSeedName;
            afterSeedName = false;
        } else {
            afterSeedName = v == "$HANDSEED";
            if (handleCode && handleFromHex(v) == h && --occurrence == 0) return line;
        }
    }
    return 0;
}

void reportRepairs(std::string_view text_, const LoadRepairs& repairs, LoadContext& ctx_) {
    for (const Renumbering& r : repairs.renumbered) {
        const long line = handleLine(text_, r.from, r.occurrence);
        ctx_.issue(105,
                   (line > 0 ? DxfError::atLine(line) : std::string()) + r.what + " 的句柄 " + handleToHex(r.from) +
                       " 已属于 " + r.holder + "，改为 " + handleToHex(r.to),
                   true);
    }
    for (const std::string& l : repairs.layouts) ctx_.issue(106, l, true);
}

}  // namespace dravik::cad
