#include "cad/xdata.h"

#include "cad/types.h"

namespace dravik::cad {

const std::string& XItem::text() const {
    static const std::string empty;
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    return empty;
}

double XItem::number() const {
    if (auto* d = std::get_if<double>(&value)) return *d;
    if (auto* i = std::get_if<std::int32_t>(&value)) return *i;
    return 0;
}

XKind xdataKind(int code) {
    if (code >= 1000 && code <= 1009) return XKind::String;
    if (code >= 1010 && code <= 1013) return XKind::Point;
    if (code >= 1040 && code <= 1042) return XKind::Real;
    if (code == 1070) return XKind::Int16;
    if (code == 1071) return XKind::Int32;
    return XKind::Invalid;
}

std::vector<XItem> XData::all() const {
    std::vector<XItem> out;
    for (const Record& r : records_) out.insert(out.end(), r.begin(), r.end());
    return out;
}

const XData::Record* XData::find(std::string_view app) const {
    for (const Record& r : records_)
        if (!r.empty() && equalsNoCase(r.front().text(), app)) return &r;
    return nullptr;
}

void XData::remove(std::string_view app) {
    std::erase_if(records_, [&](const Record& r) { return !r.empty() && equalsNoCase(r.front().text(), app); });
}

std::vector<std::string> XData::set(const std::vector<XItem>& items) {
    std::vector<std::string> named;
    std::size_t i = 0;
    while (i < items.size() && items[i].code != 1001) ++i;
    while (i < items.size()) {
        std::size_t j = i + 1;
        while (j < items.size() && items[j].code != 1001) ++j;
        const std::string& app = items[i].text();
        named.push_back(app);
        if (j == i + 1) {
            remove(app);
        } else {
            Record rec(items.begin() + static_cast<std::ptrdiff_t>(i), items.begin() + static_cast<std::ptrdiff_t>(j));
            bool replaced = false;
            for (Record& r : records_) {
                if (!r.empty() && equalsNoCase(r.front().text(), app)) {
                    r = std::move(rec);
                    replaced = true;
                    break;
                }
            }
            if (!replaced) records_.push_back(std::move(rec));
        }
        i = j;
    }
    return named;
}

}  // namespace dravik::cad
