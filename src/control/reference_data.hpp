#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "chart/chart_state.hpp"
#include "ephemeris/real_stream.hpp"
#include "text/fixed_string.hpp"
#include "text/text.hpp"

// The built-in reference data: sign names, body names, aspect rows and the
// orbital elements with their corrections, read strictly front to back.
namespace velorin::control {

// Items of the stream: 35 texts, then 393 decimal numbers.
using text::kAspectCount;
using text::kBodyCount;
using text::kSignCount;
inline constexpr std::size_t kTextItemCount = kSignCount + kBodyCount + kAspectCount;
inline constexpr std::size_t kRealItemCount = 393;
inline constexpr std::size_t kItemCount = kTextItemCount + kRealItemCount;

using text::AspectTable;

// One read position over the items. Each cycle reads exactly the stored
// sequence from a new stream of its own: the signs, bodies and aspects before
// the form, then 16 reals for the Sun and 377 for Mercury to Pluto as the chart
// is computed. A read past the end gives an empty text or 0 and still counts.
class ReferenceDataStream final : public ephemeris::RealStream {
 public:
  // The item at the read position as stored (a number item as its decimal text).
  std::string_view nextText();
  // The item at the read position as the real nearest to its decimal value.
  double nextReal() override;
  // The next reals at once; the same values and read position as one
  // nextReal per value.
  void nextReals(std::span<double> values) override;
  // The same reals shown where they are stored, without a copy.
  std::span<const double> takeReals(std::span<double> buffer) override;
  // Items consumed since the stream was made.
  [[nodiscard]] std::size_t position() const noexcept;

 private:
  std::size_t position_ = 0;
};

// The 12 sign names into positions 1 to 12.
[[nodiscard]] text::SignTable readSignTable(ReferenceDataStream& stream);
// The 13 body names into positions 1 to 13, each made exactly 10 characters
// (blanks added, longer names cut).
[[nodiscard]] text::BodyTable readBodyTable(ReferenceDataStream& stream);
// The 10 aspect rows into positions 1 to 10.
[[nodiscard]] AspectTable readAspectTable(ReferenceDataStream& stream);

// The 35 texts of a cycle in their order: signs, bodies, aspect rows; the
// searched aspect rows parsed once for the chart.
[[nodiscard]] chart::ReferenceTables readReferenceTables(ReferenceDataStream& stream);

}  // namespace velorin::control
