#pragma once
// The manual page and the shell completions, written from the command table alone, so that
// neither can drift from the options the program reads. The build runs quorvale_docgen
// (docgen_main.cpp) to write them into the build folder, and installs those.
#include <string>
#include <string_view>

namespace quorvale {

// The manual page: `page` is its hand-written prose (docs/quorvale.1.in) with the lines
// @SYNOPSIS@, @OPTIONS@ and @COMMANDS@ and the word @VERSION@ filled in from the table.
std::string manPage(std::string_view page);
// The bash completion: plain bash, none of the bash-completion package's helpers.
std::string bashCompletion();
// The zsh completion.
std::string zshCompletion();

}  // namespace quorvale
