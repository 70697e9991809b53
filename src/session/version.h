// The product and version line: the first line of the banner, and what --version prints.
#pragma once

inline constexpr char kBanner[] = "Quarn 4.1\n";
