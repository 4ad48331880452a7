#pragma once

// What a walk should do to a tree, as the reference model predicts it, and its text form: the
// model runs in a process of its own (as the host's user) and hands its prediction over on
// standard output.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

enum class WalkOperation { AutomaticPurge, ManualPurge, SizeReport };

// A log line: the message `text`, or, for a failed call, `text` followed by a description of the
// failure. The description's wording is the platform's; it must name one of `errors` (any
// description will do when there are none).
struct PredictedLine {
    std::string text;
    bool failure = false;
    std::vector<int> errors;

    bool operator==(const PredictedLine&) const = default;
};

struct Prediction {
    std::vector<PredictedLine> lines;
    // The entries whose removal fails. Within one, the removal may have taken more or less
    // before it failed: what it holds is expected gone, and may stay as it was.
    std::vector<std::string> failedRemovals;
    // The size report's result: a fixed string ("0 MB", "Failed!"), or the media total that it
    // formats.
    std::optional<std::string> fixedSize;
    std::optional<uint64_t> mediaTotal;

    bool operator==(const Prediction&) const = default;
};

std::string toText(const Prediction& prediction);
// None when the text is not one that toText gives.
std::optional<Prediction> predictionFromText(const std::string& text);

// A text as hexadecimal digits, and back: names hold any byte but NUL and "/".
std::string toHex(const std::string& text);
std::optional<std::string> fromHex(const std::string& hex);

}  // namespace kelvane
