#include "tools/gramforge/expander.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"

#include <algorithm>

namespace tools::gramforge {

using kellorn::util::Exception;
using kellorn::util::IllegalArgumentException;
using kellorn::util::sformat;

namespace {

constexpr size_t npos = std::string_view::npos;

// What a pass still has to search: the value it inserted last, then the untouched rest of the
// original text. Keeping the two apart lets a pass build its result in one sweep instead of
// splicing the whole text at every replacement, while the search still resumes at the start of
// the inserted value.
struct Pending {
    std::string_view inserted;
    std::string_view rest;

    size_t size() const { return inserted.size() + rest.size(); }

    // First occurrence of `needle` at or after `from`, counting across the seam between the
    // inserted value and the rest.
    size_t find(std::string_view needle, size_t from) const {
        const size_t seam = inserted.size();
        const size_t width = needle.size();
        if (from < seam) {
            const size_t inside = inserted.find(needle, from);
            if (inside != npos)
                return inside;
            const size_t firstStraddling = seam >= width ? seam - width + 1 : 0;
            for (size_t at = std::max(from, firstStraddling); at < seam; ++at) {
                const size_t head = seam - at;
                if (inserted.substr(at) == needle.substr(0, head) &&
                    rest.substr(0, width - head) == needle.substr(head))
                    return at;
            }
            from = seam;
        }
        const size_t hit = rest.find(needle, from - seam);
        return hit == npos ? npos : hit + seam;
    }

    void appendTo(std::string& out, size_t begin, size_t end) const {
        const size_t seam = inserted.size();
        if (begin < seam)
            out.append(inserted.substr(begin, std::min(end, seam) - begin));
        if (end > seam) {
            const size_t from = std::max(begin, seam) - seam;
            out.append(rest.substr(from, end - seam - from));
        }
    }

    std::string slice(size_t begin, size_t end) const {
        std::string text;
        appendTo(text, begin, end);
        return text;
    }

    // The pending text after a replacement of [0, end) that reached past the inserted value.
    Pending replaced(size_t end, std::string_view value) const {
        return Pending{value, rest.substr(end - inserted.size())};
    }
};

std::string buildMarker(std::string_view format, std::string_view name) {
    std::string marker = sformat(format, name);
    if (marker.empty())
        throw IllegalArgumentException(
            sformat("The marker format '{}' gives an empty marker for '{}'", format, name));
    return marker;
}

size_t countOccurrences(std::string_view text, std::string_view needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

bool holdsBlock(std::string_view text, std::string_view startMarker, std::string_view endMarker) {
    const size_t start = text.find(startMarker);
    return start != npos && text.find(endMarker, start + startMarker.size()) != npos;
}

} // namespace

void expandPlace(std::string& text, std::string_view name, std::string_view value,
                 std::string_view markerFormat) {
    const std::string marker = buildMarker(markerFormat, name);
    if (text.find(marker) == npos)
        return;
    std::string out;
    out.reserve(text.size());
    Pending pending{{}, text};
    for (size_t hit = pending.find(marker, 0); hit != npos; hit = pending.find(marker, 0)) {
        const size_t end = hit + marker.size();
        // Found again inside the value just inserted: every further pass would find it too.
        if (end <= pending.inserted.size())
            throw Exception(sformat(
                "Expanding '{}' would never end: its value holds the marker '{}'", name, marker));
        pending.appendTo(out, 0, hit);
        pending = pending.replaced(end, value);
    }
    pending.appendTo(out, 0, pending.size());
    text = std::move(out);
}

std::optional<std::string> expandStartEnd(std::string& text, std::string_view name,
                                          std::string_view value, std::string_view startFormat,
                                          std::string_view endFormat, bool all) {
    const std::string startMarker = buildMarker(startFormat, name);
    const std::string endMarker = buildMarker(endFormat, name);
    std::optional<std::string> enclosed;
    std::string out;
    Pending pending{{}, text};
    for (size_t start = pending.find(startMarker, 0); start != npos;
         start = pending.find(startMarker, 0)) {
        const size_t inner = start + startMarker.size();
        const size_t end = pending.find(endMarker, inner);
        if (end == npos)
            throw Exception(sformat("Found '{}' with no matching '{}'", startMarker, endMarker));
        const size_t after = end + endMarker.size();
        if (after <= pending.inserted.size())
            throw Exception(sformat(
                "Expanding '{}' would never end: its value holds a whole '{}' ... '{}' block", name,
                startMarker, endMarker));
        enclosed = pending.slice(inner, end);
        pending.appendTo(out, 0, start);
        pending = pending.replaced(after, value);
        if (!all)
            break;
    }
    if (!enclosed)
        return std::nullopt;
    pending.appendTo(out, 0, pending.size());
    text = std::move(out);
    return enclosed;
}

void expand(std::string& text, std::string_view name, std::string_view value) {
    std::string work = text;
    expandPlace(work, name, value, placeDummyMarkerFormat);
    expandPlace(work, name, value, placeMarkerFormat);
    expandStartEnd(work, name, value, startMarkerFormat, endMarkerFormat, true);
    text = std::move(work);
}

void expandStore(std::string& text, std::string_view name, const StoreVar& var) {
    const std::string varName(name);
    std::string work = text;
    const std::optional<std::string> snippet =
        expandStartEnd(work, varName + ":STORE", "", startMarkerFormat, endMarkerFormat, true);
    if (!snippet)
        return;
    std::string accumulated;
    for (int32_t row = 0; row < var.numId; ++row) {
        if (var.filter && !var.filter(row))
            continue;
        std::string copy = *snippet;
        for (const auto& [key, subValue] : var.subExpandMap)
            if (subValue)
                expand(copy, varName + ":" + key, subValue(row));
        if (var.subFinalize)
            copy = var.subFinalize(copy, row);
        accumulated += copy;
    }
    if (var.finalize)
        accumulated = var.finalize(accumulated);
    expand(work, name, accumulated);
    text = std::move(work);
}

void expandModify(std::string& text, std::string_view name, const Modifier& modifier) {
    const std::string blockName = "TO:" + std::string(name);
    const std::string interimMarker = buildMarker(placeMarkerFormat, currentModifyVarName);
    const std::string startMarker = buildMarker(startMarkerFormat, blockName);
    const std::string endMarker = buildMarker(endMarkerFormat, blockName);
    // The interim marker stands only where the block being modified stood, so each result can
    // be put in place at once instead of by a pass over the whole text, which made the cost grow
    // with the square of the number of blocks. A template holding the reserved marker, or a result
    // forming it, would have it replaced elsewhere too; both are refused.
    if (text.find(interimMarker) != npos)
        throw Exception(sformat("Modifying '{}': the text holds the reserved marker '{}'", name,
                                interimMarker));
    // Every replacement uses up one end marker, and only the template's own end markers can
    // close a block that a well-behaved result opens. The slack of one replacement per character
    // covers markers pieced together across a result's edge; a result that keeps re-forming
    // blocks beyond that would keep the loop going for ever.
    size_t budget = countOccurrences(text, endMarker) + text.size();
    // No block starts before the first one found, so all but the last few bytes before it (which
    // a result may complete into a marker) are final; so is everything the search has passed.
    const size_t carry = std::max(startMarker.size(), interimMarker.size()) - 1;
    std::string done;
    std::string inserted; // the bytes carried over and the latest result
    Pending pending{{}, text};
    for (size_t start = pending.find(startMarker, 0); start != npos;
         start = pending.find(startMarker, 0)) {
        const size_t inner = start + startMarker.size();
        const size_t end = pending.find(endMarker, inner);
        if (end == npos)
            throw Exception(sformat("Found '{}' with no matching '{}'", startMarker, endMarker));
        if (budget == 0)
            throw Exception(sformat(
                "Modifying '{}' would never end: the modifier results keep forming '{}' blocks",
                name, startMarker));
        --budget;
        const std::string replacement = modifier(pending.slice(inner, end));
        if (holdsBlock(replacement, startMarker, endMarker))
            throw Exception(sformat("Modifying '{}' would never end: the modifier result holds "
                                    "a whole '{}' ... '{}' block",
                                    name, startMarker, endMarker));
        if (replacement.find(interimMarker) != npos)
            throw Exception(
                sformat("Expanding '{}' would never end: its value holds the marker '{}'",
                        currentModifyVarName, interimMarker));
        const size_t kept = start > carry ? start - carry : 0;
        const size_t after = end + endMarker.size();
        std::string next = pending.slice(kept, start) + replacement;
        const size_t edge = std::min(after + interimMarker.size() - 1, pending.size());
        if ((next + pending.slice(after, edge)).find(interimMarker) != npos)
            throw Exception(sformat("Modifying '{}': the modifier result forms the reserved "
                                    "marker '{}' with the text around it",
                                    name, interimMarker));
        pending.appendTo(done, 0, kept);
        std::string_view rest = pending.rest;
        if (after < pending.inserted.size())
            next += pending.inserted.substr(after);
        else
            rest.remove_prefix(after - pending.inserted.size());
        inserted = std::move(next);
        pending = Pending{inserted, rest};
    }
    pending.appendTo(done, 0, pending.size());
    text = std::move(done);
}

} // namespace tools::gramforge
