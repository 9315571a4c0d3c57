#pragma once
// What each fuzz target does with one input. The same functions run the inputs kept from
// earlier findings in the ordinary test suite, so a fixed fault stays fixed.
//
// Each returns normally for any input; a fault shows as a crash, a sanitizer report, or
// an abort from a broken promise checked here (for instance a date that the date test
// accepts but does not read back the same from its own display form).
#include <cstddef>
#include <cstdint>

namespace fuzzentry {

void DateTest(const std::uint8_t* data, std::size_t size);
void OpenFamilyFile(const std::uint8_t* data, std::size_t size);
// The report engine's readers, each run over a small family of awkward records.
void SelectionFormula(const std::uint8_t* data, std::size_t size);
void SortField(const std::uint8_t* data, std::size_t size);
void ReportTemplateText(const std::uint8_t* data, std::size_t size);
// A GEDCOM file in any encoding, read and mapped to the records an import would write.
void GedcomFile(const std::uint8_t* data, std::size_t size);

} // namespace fuzzentry
