#include "cad/db/xdata.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "cad/db/types.h"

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

namespace {
std::string numberText(double v) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
bool hexDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}
}  // namespace

std::string xItemFault(const XItem& item) {
  const int code = item.code;
  const XKind kind = xdataKind(code);
  const bool isText = std::holds_alternative<std::string>(item.value);
  const bool isPoint = std::holds_alternative<Point3>(item.value);
  const bool isReal = std::holds_alternative<double>(item.value);
  const bool isInt = std::holds_alternative<std::int32_t>(item.value);
  switch (kind) {
    case XKind::Invalid:
      return "组码 " + std::to_string(code) + " 不能用于扩展数据";
    case XKind::String: {
      if (!isText) return "组码 " + std::to_string(code) + " 应为文字";
      const std::string& s = item.text();
      if (code == 1001 && s.empty()) return "应用名 (1001) 是空的";
      if (code == 1002 && s != "{" && s != "}") return "组码 1002 只能是“{”或“}”，却是“" + s + "”";
      if (code == 1004 && (s.size() % 2 != 0 || !hexDigits(s)))
        return "组码 1004 应为十六进制的二进制数据，却是“" + s + "”";
      if (code == 1005 && (s.empty() || s.size() > 16 || !hexDigits(s)))
        return "组码 1005 应为句柄 (十六进制数)，却是“" + s + "”";
      return {};
    }
    case XKind::Point:
      return isPoint ? std::string() : "组码 " + std::to_string(code) + " 应为点";
    case XKind::Real:
      if (isReal && !std::isfinite(std::get<double>(item.value)))
        return "组码 " + std::to_string(code) + " 的数值不是有限数";
      return isReal || isInt ? std::string() : "组码 " + std::to_string(code) + " 应为实数";
    case XKind::Int16:
      if (!isInt) return "组码 1070 应为整数";
      if (std::get<std::int32_t>(item.value) < -32768 || std::get<std::int32_t>(item.value) > 32767)
        return "组码 1070 的整数超出 -32768 至 32767";
      return {};
    case XKind::Int32:
      return isInt ? std::string() : "组码 1071 应为整数";
  }
  return {};
}

bool validXItem(const XItem& item) { return xItemFault(item).empty(); }

bool makeValidXItem(XItem& item) {
  if (validXItem(item)) return true;
  switch (xdataKind(item.code)) {
    case XKind::Invalid:
      return false;
    case XKind::String:
      if (item.code == 1001) return false;
      if (auto* p = std::get_if<Point3>(&item.value))
        item = XItem(1000, numberText(p->x) + "," + numberText(p->y) + "," + numberText(p->z));
      else if (!std::holds_alternative<std::string>(item.value))
        item = XItem(1000, numberText(item.number()));
      else
        item.code = 1000;
      return true;
    case XKind::Real:
      if (auto* d = std::get_if<double>(&item.value); d && std::isfinite(*d)) return true;
      item.value = 0.0;
      return true;
    case XKind::Int16:
      if (std::holds_alternative<std::int32_t>(item.value)) {
        item.code = 1071;
        return true;
      }
      [[fallthrough]];
    case XKind::Int32:
      item.value = static_cast<std::int32_t>(
          std::isfinite(item.number()) ? std::clamp(item.number(), -2147483648.0, 2147483647.0) : 0.0);
      if (item.code == 1070 && !validXItem(item)) item.code = 1071;
      return true;
    case XKind::Point:
      item.value = Point3{};
      return true;
  }
  return false;
}

std::vector<std::string> XData::repair() {
  std::vector<std::string> faults;
  for (Record& r : records_) {
    std::erase_if(r, [&](XItem& it) {
      std::string why = xItemFault(it);
      if (why.empty()) return false;
      faults.push_back(std::move(why));
      return !makeValidXItem(it);
    });
  }
  std::erase_if(records_, [](const Record& r) { return r.empty() || r.front().code != 1001; });
  for (Record& r : records_) {
    if (bracesBalanced(r)) continue;
    faults.push_back(bracesFault(r));
    balanceBraces(r);
  }
  return faults;
}

namespace {
bool isBrace(const XItem& it, const char* brace) { return it.code == 1002 && it.text() == brace; }
}  // namespace

bool bracesBalanced(const XData::Record& record) {
  int depth = 0;
  for (const XItem& it : record) {
    if (isBrace(it, "{"))
      ++depth;
    else if (isBrace(it, "}") && --depth < 0)
      return false;
  }
  return depth == 0;
}

bool balanceBraces(XData::Record& record) {
  int depth = 0;
  bool changed = false;
  std::erase_if(record, [&](const XItem& it) {
    if (isBrace(it, "{"))
      ++depth;
    else if (isBrace(it, "}")) {
      if (depth == 0) return changed = true;
      --depth;
    }
    return false;
  });
  for (; depth > 0; --depth) {
    record.emplace_back(1002, "}");
    changed = true;
  }
  return changed;
}

std::string bracesFault(const XData::Record& record) {
  const std::string app = record.empty() ? std::string() : record.front().text();
  return "“" + app + "”的列表括号 (1002 “{”“}”) 不成对";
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
