// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the in-place editors of each container (JPEG segments,
// PNG chunks, JPEG 2000 boxes, Photoshop resources, WebP chunks, a PGF's metadata) and of the IPTC's
// datasets, handed a damaged original and a damaged rebuild (the input cut
// in two where its first byte says), with every group named; a further
// copy of the IPTC brought in step, a TIFF's digest of the IPTC found, a
// PNG's copy without its picture data made. An editor
// either says it cannot edit soundly or gives splices that lie within the
// original.
#include "engine/edits/Container.h"
#include "engine/formats/Containers.h"
#include "engine/formats/jp2/Jp2InPlace.h"
#include "engine/formats/tiff/TiffIptcDigest.h"
#include "engine/records/iptc/IptcCopies.h"
#include "engine/records/iptc/IptcInPlace.h"

#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace engine::edits;
    using namespace engine::formats::jp2;
    using namespace engine::records::iptc;
    using namespace engine::walks;
    if (size < 2)
        return 0;
    const std::span<const std::uint8_t> input(data + 1, size - 1);
    const std::size_t cut = input.size() * data[0] / 255;
    const engine::edits::ValuesAsRead asRead;
    Exiv2::IptcData now;
    now.add(Exiv2::IptcKey("Iptc.Application2.City"), Exiv2::Value::create(Exiv2::string).get());
    now.add(Exiv2::IptcKey("Iptc.Application2.Keywords"), Exiv2::Value::create(Exiv2::string).get());
    WalkBudget budget = WalkBudget::forFile(size);
    engine::edits::ContainerEdit edit;
    edit.original = input.first(cut);
    edit.rebuilt = input.subspan(cut);
    edit.commentNamed = true;
    edit.comment = "a comment";
    edit.takeCameraSegments = true;
    edit.takeThermalPosition = true;
    edit.iptc = engine::edits::IptcEdit { &asRead, &now };
    edit.budget = &budget;
    // Each format's editor, as the write finds it in the table of formats.
    for (const int type : { Exiv2::ImageType::jpeg, Exiv2::ImageType::png, Exiv2::ImageType::jp2,
             Exiv2::ImageType::psd, Exiv2::ImageType::webp, Exiv2::ImageType::pgf }) {
        const engine::edits::Container &container = engine::formats::containerOf(type);
        if (!container.editsInPlace())
            std::abort();
        const std::optional<engine::edits::Splices> splices = container.edit(edit);
        if (!splices)
            continue;
        const QByteArray finished = splices->applied(edit.original);
        if (finished.size() != qsizetype(splices->finishedSize()))
            std::abort();
        // The write takes the finished file as one splice over the original.
        const std::span<const std::uint8_t> whole(
            reinterpret_cast<const std::uint8_t *>(finished.constData()), std::size_t(finished.size()));
        if (engine::edits::Splices::between(edit.original, whole).applied(edit.original) != finished)
            std::abort();
    }
    iptcEditedInPlace({ input.first(cut), input.subspan(cut) }, asRead, now);
    // A further copy of the IPTC brought in step, a TIFF's digest of it, a
    // JPEG 2000 plug-in's further boxes.
    const std::optional<Exiv2::IptcData> before = iptcOf(input.first(cut));
    iptcCopyInStep(input.subspan(cut), before.value_or(Exiv2::IptcData()), now);
    engine::formats::tiff::tiffIptcDigest(input);
    // A PNG without its picture data, for the library to lay its metadata
    // out over.
    engine::formats::containerOf(Exiv2::ImageType::png).withoutPicture(input);
    jp2FurtherCopies(input);
    return 0;
}
