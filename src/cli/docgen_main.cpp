// quorvale_docgen: writes the manual page or a shell completion from the command table.
//   quorvale_docgen man PAGE.in OUT | bash OUT | zsh OUT
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "cli/cli_docs.h"

int main(int argc, char** argv) {
    const std::string what = argc >= 2 ? argv[1] : "";
    std::string text;
    if (what == "man" && argc == 4) {
        std::ifstream in(argv[2], std::ios::binary);
        const std::string page{std::istreambuf_iterator<char>(in), {}};
        if (!in && !in.eof()) {
            std::cerr << "quorvale_docgen: cannot read " << argv[2] << "\n";
            return 1;
        }
        text = quorvale::manPage(page);
    } else if ((what == "bash" || what == "zsh") && argc == 3) {
        text = what == "bash" ? quorvale::bashCompletion() : quorvale::zshCompletion();
    } else {
        std::cerr << "usage: quorvale_docgen man PAGE.in OUT | bash OUT | zsh OUT\n";
        return 2;
    }
    std::ofstream out(argv[argc - 1], std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
        std::cerr << "quorvale_docgen: cannot write " << argv[argc - 1] << "\n";
        return 1;
    }
    return 0;
}
