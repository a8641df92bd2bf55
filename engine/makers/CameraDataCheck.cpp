// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/makers/CameraDataCheck.h"

#include "engine/edits/FailureWords.h"
#include "engine/records/tiff/TiffDirectories.h"

#include <exiv2/error.hpp>

#include <string>
#include <vector>

namespace engine::makers {

using namespace engine::edits;
using namespace engine::records::tiff;
using namespace engine::walks;

void checkCameraData(std::span<const Exiv2::byte> written, const ImageKind &kind,
    const CarriedMakerNote *carried, const Exiv2::ExifData &writtenExif, WalkBudget &budget)
{
    if (!carried || !carried->reading.asItsLayoutSays)
        return;
    // A note that is gone, or reads otherwise, the check of the whole file
    // tells.
    const MakerNoteReading &was = carried->reading;
    const std::optional<ExifInFile> after = kind.format().exifOf(written);
    const std::optional<std::pair<std::size_t, std::size_t>> note
        = after ? makerNoteEntry(after->tiff) : std::nullopt;
    const std::optional<MakerNoteReading> is = note
        ? readCarriedMakerNote(was, after->tiff,
            { after->offsetInFile, after->fileEnd(written.size()), after->around }, note->first, note->second,
            budget)
        : std::nullopt;
    if (!is && budget.spent())
        failInWords(cameraDataLost, noteOverBudget);
    if (!is)
        return;
    // What the library reads of an offset differs by as far as the write
    // moved what it names: the note, or a value outside the Exif.
    const int64_t moved = int64_t(note->first) - int64_t(was.extent.start);
    const int64_t movedInFile = moved + int64_t(after->offsetInFile) - int64_t(carried->offsetInFile);
    std::vector<int64_t> offsetMoves = carriedMoves(*carried, note->first);
    offsetMoves.push_back(movedInFile);
    for (std::size_t i = 0; i < was.outside.size() && i < is->outside.size(); ++i)
        offsetMoves.push_back(
            (is->outside[i].at - is->outside[i].from) - (was.outside[i].at - was.outside[i].from));
    if (const std::optional<std::string> key
        = decodedDifference(carried->decoded, decodedMakerNote(writtenExif), was.order, offsetMoves))
        failInWords(readableName(*key).toStdString() + " would no longer read the same",
            "its maker note's " + *key + " would no longer read the same");
}

} // namespace engine::makers
