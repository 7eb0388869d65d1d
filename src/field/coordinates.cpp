#include "field/coordinates.h"

#include <array>
#include <charconv>
#include <cmath>

namespace field {

namespace {

// Reads the text from the front, one piece at a time.
class Cursor {
public:
    explicit Cursor(std::string_view text) : mRest(text) {}

    bool atEnd() const { return mRest.empty(); }

    void skipSpaces()
    {
        while (!mRest.empty() && (mRest.front() == ' ' || mRest.front() == '\t')) mRest.remove_prefix(1);
    }

    // Takes one of the given spellings if the text goes on with it.
    template <size_t N>
    bool take(const std::array<std::string_view, N>& spellings)
    {
        for (std::string_view s : spellings) {
            if (mRest.starts_with(s)) {
                mRest.remove_prefix(s.size());
                return true;
            }
        }
        return false;
    }

    // Digits with at most one decimal point; none if the text does not start so.
    std::optional<std::string_view> number()
    {
        size_t i = 0;
        bool digits = false;
        bool point = false;
        for (; i < mRest.size(); ++i) {
            const char c = mRest[i];
            if (c >= '0' && c <= '9') {
                digits = true;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                break;
            }
        }
        if (!digits) return std::nullopt;
        const std::string_view n = mRest.substr(0, i);
        mRest.remove_prefix(i);
        return n;
    }

private:
    std::string_view mRest;
};

constexpr std::array<std::string_view, 1> kPlus = {"+"};
constexpr std::array<std::string_view, 2> kMinus = {"-", "\u2212"};
constexpr std::array<std::string_view, 2> kDegreeMarks = {"\u00b0", "\u00ba"};
constexpr std::array<std::string_view, 3> kMinuteMarks = {"'", "\u2032", "\u2019"};
constexpr std::array<std::string_view, 4> kSecondMarks = {"\"", "''", "\u2033", "\u201d"};

double toDouble(std::string_view digits)
{
    double value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

std::string_view trimmed(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

ParsedCoordinate failure(std::string error) { return {std::nullopt, std::move(error)}; }

std::string notACoordinate(std::string_view text, CoordinateKind kind)
{
    return "\"" + std::string(text) + "\" is no " + (kind == CoordinateKind::Latitude ? "latitude" : "longitude")
        + "; write e.g. " + (kind == CoordinateKind::Latitude ? "52.52 or 52 31.2 N" : "-13.41 or 13 24.6 W");
}

}  // namespace

ParsedCoordinate parseCoordinate(std::string_view input, CoordinateKind kind)
{
    const bool latitude = kind == CoordinateKind::Latitude;
    std::string_view text = trimmed(input);
    if (text.empty()) return failure(latitude ? "no latitude given" : "no longitude given");

    // The hemisphere letter, first or last.
    char hemisphere = 0;
    const auto letter = [](char c) -> char {
        const char upper = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        return upper == 'N' || upper == 'S' || upper == 'E' || upper == 'W' ? upper : 0;
    };
    // A letter next to another letter is part of a word, not a hemisphere.
    const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (const char first = letter(text.front()); first && (text.size() == 1 || !isAlpha(text[1]))) {
        hemisphere = first;
        text = trimmed(text.substr(1));
    } else if (const char last = letter(text.back()); last && !isAlpha(text[text.size() - 2])) {
        hemisphere = last;
        text = trimmed(text.substr(0, text.size() - 1));
    }
    if (hemisphere != 0) {
        const bool northSouth = hemisphere == 'N' || hemisphere == 'S';
        if (latitude && !northSouth) return failure("E and W belong to a longitude; a latitude is N or S");
        if (!latitude && northSouth) return failure("N and S belong to a latitude; a longitude is E or W");
        if (text.empty()) return failure(notACoordinate(input, kind));
    }

    Cursor cursor(text);
    const bool negative = cursor.take(kMinus);
    const bool hasSign = negative || cursor.take(kPlus);
    if (hasSign && hemisphere != 0) return failure("give a sign or a hemisphere letter, not both");

    // Up to three numbers, degrees, minutes and seconds, each perhaps with its mark.
    std::array<double, 3> parts{};
    int count = 0;
    bool fraction = false;  // a number before the last had decimals
    cursor.skipSpaces();
    while (!cursor.atEnd()) {
        if (count == 3) return failure(notACoordinate(input, kind));
        const std::optional<std::string_view> digits = cursor.number();
        if (!digits) return failure(notACoordinate(input, kind));
        if (fraction) return failure("only the last number may have decimals");
        fraction = digits->find('.') != std::string_view::npos;
        parts[count] = toDouble(*digits);
        cursor.skipSpaces();
        // A mark must name the place the number stands in.
        if (cursor.take(kDegreeMarks)) {
            if (count != 0) return failure(notACoordinate(input, kind));
        } else if (cursor.take(kSecondMarks)) {
            if (count != 2) return failure(notACoordinate(input, kind));
        } else if (cursor.take(kMinuteMarks)) {
            if (count != 1) return failure(notACoordinate(input, kind));
        }
        ++count;
        cursor.skipSpaces();
    }
    if (count == 0) return failure(notACoordinate(input, kind));
    if (parts[1] >= 60) return failure("minutes must be less than 60");
    if (parts[2] >= 60) return failure("seconds must be less than 60");

    double value = parts[0] + parts[1] / 60 + parts[2] / 3600;
    if (negative || hemisphere == 'S' || hemisphere == 'W') value = -value;
    if (latitude && std::fabs(value) > 90) return failure("a latitude lies between -90 and 90 degrees (90 S and 90 N)");
    if (!latitude && std::fabs(value) > 360) return failure("a longitude lies between -360 and 360 degrees");
    return {value, {}};
}

std::optional<double> parseDecimal(std::string_view input)
{
    std::string_view text = trimmed(input);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    Cursor cursor(text);
    const std::optional<std::string_view> digits = cursor.number();
    if (!digits || !cursor.atEnd()) return std::nullopt;
    const double value = toDouble(*digits);
    return negative ? -value : value;
}

}  // namespace field
