#pragma once
// What a simulated ASCII instrument's answer to a query may be: the refusal
// "*", or "!" and the code and the entry's text, without control characters;
// the text of a numeric entry begins with a number of the entry's width
// (or, for a temperature, a mark of a reading it cannot show). An empty
// string when the answer is sound, else what is wrong with it.

#include <string>
#include <string_view>

#include "families/ascii/AsciiCommandTable.h"

inline std::string AsciiAnswerFault(const TAsciiCommand& e, std::string_view answer, int temperatureExtra) {
  if (!answer.ends_with("\r\n")) return "no line end";
  answer.remove_suffix(2);
  for (const char c : answer)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "a control character";
  if (answer == "*") return {};
  if (!answer.starts_with("!") || !answer.substr(1).starts_with(e.Code)) return "not the entry's answer";
  const std::string_view text = answer.substr(1 + e.Code.size());
  const TAsciiConverter* c = e.Conv;
  const bool temperature = c == &TAsciiConv::Temperature;
  if (c != &TAsciiConv::Real && c != &TAsciiConv::PointReal && c != &TAsciiConv::Integer &&
      c != &TAsciiConv::BusAddress && !temperature)
    return {};
  const size_t width = static_cast<size_t>(e.W + (temperature ? temperatureExtra : 0));
  if (temperature && (text.starts_with(">>>") || text.starts_with("<<<") || text.starts_with("---")))
    return text.size() == width ? "" : "a mark not of the field's width";
  if (text.size() < width) return "shorter than its field";
  if (text.find_first_not_of("0123456789.-") != std::string_view::npos) return "not a number";
  double v;
  if (!AsciiParseNumber(text.substr(0, width), v)) return "its field is no number";
  const bool integer = c == &TAsciiConv::Integer || c == &TAsciiConv::BusAddress;
  if (e.D > 0 && !integer && text.substr(0, width).find('.') == std::string_view::npos)
    return "no point inside its field";
  return {};
}
