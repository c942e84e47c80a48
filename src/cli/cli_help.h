#pragma once
// The text of --help: every option, with the choices the options' own tables hold (cell
// sizes, palettes) and the rule for the entropy edges.

#include <string>

[[nodiscard]] std::string HelpText();
