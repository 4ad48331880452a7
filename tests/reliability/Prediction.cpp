#include "tests/reliability/Prediction.h"

#include <sstream>

namespace kelvane {

// One record a line: "line HEX", "failure HEX ERRORS" (error numbers joined by ",", or "-"),
// "failed-removal HEX", "size HEX", "total NUMBER".

std::string toHex(const std::string& text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex.empty() ? "-" : hex;
}

std::optional<std::string> fromHex(const std::string& hex) {
    if (hex == "-") {
        return std::string();
    }
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    std::string text;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        text += static_cast<char>(high * 16 + low);
    }
    return text;
}

std::string toText(const Prediction& prediction) {
    std::string text;
    for (const PredictedLine& line : prediction.lines) {
        if (!line.failure) {
            text += "line " + toHex(line.text) + "\n";
            continue;
        }
        std::string errors;
        for (int error : line.errors) {
            errors += (errors.empty() ? "" : ",") + std::to_string(error);
        }
        text += "failure " + toHex(line.text) + " " + (errors.empty() ? "-" : errors) + "\n";
    }
    for (const std::string& path : prediction.failedRemovals) {
        text += "failed-removal " + toHex(path) + "\n";
    }
    if (prediction.fixedSize) {
        text += "size " + toHex(*prediction.fixedSize) + "\n";
    }
    if (prediction.mediaTotal) {
        text += "total " + std::to_string(*prediction.mediaTotal) + "\n";
    }
    return text;
}

std::optional<Prediction> predictionFromText(const std::string& text) {
    Prediction prediction;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string kind, hex;
        fields >> kind >> hex;
        const std::optional<std::string> value = fromHex(hex);
        if (!value && kind != "total") {
            return std::nullopt;
        }
        if (kind == "line") {
            prediction.lines.push_back({.text = *value, .failure = false, .errors = {}});
        } else if (kind == "failure") {
            PredictedLine failure{.text = *value, .failure = true, .errors = {}};
            std::string errors;
            fields >> errors;
            std::istringstream numbers(errors == "-" ? "" : errors);
            for (std::string number; std::getline(numbers, number, ',');) {
                failure.errors.push_back(std::stoi(number));
            }
            prediction.lines.push_back(std::move(failure));
        } else if (kind == "failed-removal") {
            prediction.failedRemovals.push_back(*value);
        } else if (kind == "size") {
            prediction.fixedSize = *value;
        } else if (kind == "total") {
            prediction.mediaTotal = std::stoull(hex);
        } else {
            return std::nullopt;
        }
    }
    return prediction;
}

}  // namespace kelvane
