// Money amounts of the door (the balances and charges of its accounts, VD.CFG's amounts) as
// people read and write them: rounded to 4 decimals, trailing zeros dropped down to 2 ("2.485",
// "1.78", "4.00"), and typed as plain decimals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// The 6-byte real at bytes, rounded to 4 decimals. The text is also a valid JSON number.
std::string MoneyText(const std::uint8_t* bytes);
std::string MoneyText(double value);

// A decimal with an optional sign and at most one point ("2.5", "-0.25", "+3", ".5", "7."):
// its value, or nullopt for any other text and for magnitudes the 6-byte real cannot hold.
std::optional<double> ParseMoney(std::string_view text);

}  // namespace common
