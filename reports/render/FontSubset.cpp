#include "reports/render/FontSubset.h"

#include <hb-subset.h>
#include <memory>

namespace {

// A HarfBuzz object that `destroy` lets go of.
template <typename T, void (*destroy)(T*)>
struct Free {
    void operator()(T* p) const { destroy(p); }
};
using Blob = std::unique_ptr<hb_blob_t, Free<hb_blob_t, hb_blob_destroy>>;
using Face = std::unique_ptr<hb_face_t, Free<hb_face_t, hb_face_destroy>>;
using Input = std::unique_ptr<hb_subset_input_t, Free<hb_subset_input_t, hb_subset_input_destroy>>;

} // namespace

QByteArray SubsetFont(const QByteArray& sfnt, const QList<quint32>& glyphs, const QList<char32_t>& characters)
{
    if (sfnt.isEmpty())
        return {};
    const Blob blob(
        hb_blob_create(sfnt.constData(), static_cast<unsigned>(sfnt.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    const Face face(hb_face_create(blob.get(), 0));
    const Input input(hb_subset_input_create_or_fail());
    if (!input)
        return {};
    hb_set_t* keep = hb_subset_input_glyph_set(input.get());
    for (quint32 g : glyphs)
        hb_set_add(keep, g);
    hb_set_t* chars = hb_subset_input_unicode_set(input.get());
    for (char32_t c : characters)
        hb_set_add(chars, c);
    // The page content names glyphs by their ids in the whole font, and letters no font has
    // are drawn as the missing-glyph box, which the subsetter would leave empty.
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    const Face cut(hb_subset_or_fail(face.get(), input.get()));
    if (!cut)
        return {};
    const Blob out(hb_face_reference_blob(cut.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(out.get(), &length);
    return length ? QByteArray(data, static_cast<qsizetype>(length)) : QByteArray();
}
