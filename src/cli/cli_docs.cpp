#include "cli/cli_docs.h"

#include <vector>

#include "cli/command_line.h"
#include "cli/command_table.h"
#include "cli/provenance.h"

namespace quorvale {
namespace {

// Every row: the program first, then the subcommands.
std::vector<const Command*> allCommands() {
    std::vector<const Command*> all = {&programEntry()};
    for (const Command* c : subcommands()) all.push_back(c);
    return all;
}

// ---- roff

// Text as roff shows it: backslashes and hyphens escaped, a leading control character kept
// as text.
std::string roff(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// Prose wrapped for the terminal, as roff: paragraphs apart, and a run of indented lines (a
// list of names) as an indented paragraph of its own.
std::string roffProse(std::string_view text) {
    std::string out;
    bool indentedRun = false, blank = false;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(from, end - from);
        from = end + 1;
        if (line.empty()) {
            blank = true;
            continue;
        }
        const bool indented = line[0] == ' ';
        if (indentedRun && (!indented || blank)) out += ".RE\n", indentedRun = false;
        if (blank) out += ".PP\n";
        blank = false;
        if (indented && !indentedRun) out += ".RS 2\n", indentedRun = true;
        while (!line.empty() && line[0] == ' ') line.remove_prefix(1);
        out += roff(line) + "\n";
    }
    if (indentedRun) out += ".RE\n";
    return out;
}

std::string roffSynopsisWord(const OptionSpec& o) {
    if (o.positional) {
        const std::string shown = o.synopsis.empty() ? o.name : o.synopsis;
        if (shown.front() == '[')
            return ".RI [ " + roff(shown.substr(1, shown.size() - 2)) + " ]\n";
        return ".I " + roff(shown) + "\n";
    }
    if (!o.takesValue())
        return o.required ? ".B " + roff(o.name) + "\n" : ".RB [ " + roff(o.name) + " ]\n";
    if (o.required) return ".B " + roff(o.name) + "\n.I " + roff(o.valueWord()) + "\n";
    return ".RB [ " + roff(o.name) + "\n.IR " + roff(o.valueWord()) + " ]\n";
}

std::string roffSynopsis() {
    std::string out = ".nh\n.ad l\n";
    bool first = true;
    for (const Command* c : allCommands()) {
        if (!first) out += ".br\n";
        first = false;
        out += ".B " + roff(c->fullName()) + "\n";
        if (!c->synopsis.empty()) {
            out += ".RI " + roff(c->synopsis) + "\n";
            continue;
        }
        for (const OptionSpec& o : c->options) out += roffSynopsisWord(o);
    }
    return out + ".ad\n.hy\n";
}

std::string roffOptions(const Command& c) {
    std::string out;
    for (const OptionSpec& o : c.allOptions()) {
        if (o.positional) continue;
        out += ".TP\n";
        const std::string names = roff(o.shortName.empty() ? o.name : o.shortName + ", " + o.name);
        if (!o.takesValue()) {
            out += ".B " + names + "\n";
        } else if (o.values == Values::Choice && o.valueName.empty()) {
            out += ".B " + names + " " + roff(o.valueWord()) + "\n";
        } else {
            out += ".BI " + names + " \" " + roff(o.valueName) + "\"\n";
        }
        // The help's own words for these read oddly on a page that is not the help.
        if (o.name == "--help") {
            out += "Print the help of " + roff(c.fullName()) + " and exit.\n";
        } else if (o.name == "--version") {
            out += "Print the version and exit.\n";
        } else {
            out += roff(o.help) + "\n";
        }
    }
    return out;
}

std::string roffCommands() {
    std::string out;
    for (const Command* c : subcommands()) {
        out += ".SS " + roff(c->fullName()) + "\n";
        out += roffProse(c->description);
        out += roffOptions(*c);
        if (!c->footer.empty()) out += ".PP\n" + roffProse(c->footer);
    }
    return out;
}

// ---- shells

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

std::vector<std::string> optionNames(const Command& c) {
    std::vector<std::string> names;
    for (const OptionSpec& o : c.allOptions()) {
        if (o.positional) continue;
        if (!o.shortName.empty()) names.push_back(o.shortName);
        names.push_back(o.name);
    }
    return names;
}

bool takesFiles(const Command& c) {
    for (const OptionSpec& o : c.options)
        if (o.positional && o.values == Values::Files) return true;
    return false;
}

// The case of one command in the bash completion: its options, the values of each.
std::string bashCase(const Command& c) {
    std::vector<std::string> files, text;
    std::string out;
    out += "        options=\"" + joined(optionNames(c)) + "\"\n";
    if (takesFiles(c)) out += "        plain=files\n";
    out += "        case $prev in\n";
    for (const OptionSpec& o : c.options) {
        if (o.positional) continue;
        if (o.values == Values::Files) files.push_back(o.name);
        if (o.values == Values::Text) text.push_back(o.name);
        if (o.values == Values::Choice)
            out += "            " + o.name + ") _quorvale_reply -W \"" + joined(o.choices) +
                   "\"; return ;;\n";
    }
    const auto alternatives = [](const std::vector<std::string>& names) {
        std::string s;
        for (const std::string& n : names) s += (s.empty() ? "" : " | ") + n;
        return s;
    };
    if (!files.empty())
        out += "            " + alternatives(files) + ") _quorvale_reply -f; return ;;\n";
    if (!text.empty()) out += "            " + alternatives(text) + ") COMPREPLY=(); return ;;\n";
    out += "        esac\n";
    return out;
}

// zsh: text inside the [...] of a spec, and inside single quotes.
std::string zshDescription(std::string_view help, std::string_view brief = {}) {
    // The help up to its first pause, unless the option gives its own few words.
    std::string_view text = brief.empty() ? help : brief;
    for (std::string_view stop : {"; ", " (", ": "}) {
        if (!brief.empty()) break;
        const std::size_t at = text.find(stop);
        if (at != std::string_view::npos) text = text.substr(0, at);
    }
    std::string out;
    for (char c : text) {
        if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
        if (c == '\'') {
            out += "'\\''";
            continue;
        }
        out += c;
    }
    return out;
}

std::string zshSpecs(const Command& c, const std::string& indent) {
    std::string out;
    for (const OptionSpec& o : c.options) {
        if (o.positional) {
            out += indent + "'*:" + zshDescription(o.help) + ":" +
                   (o.values == Values::Files ? "_files" : " ") + "' \\\n";
            continue;
        }
        std::string spec =
            o.name + (o.takesValue() ? "=" : "") + "[" + zshDescription(o.help, o.brief) + "]";
        if (o.values == Values::Files) spec += ":" + o.valueName + ":_files";
        if (o.values == Values::Text) spec += ":" + zshDescription(o.valueName) + ": ";
        if (o.values == Values::Choice) spec += ":value:(" + joined(o.choices) + ")";
        out += indent + "'" + spec + "' \\\n";
    }
    out += indent + "'(- *)'{-h,--help}'[this text]' \\\n";
    out += indent + "'(- *)--version[the version]'";
    return out;
}

}  // namespace

std::string manPage(std::string_view page) {
    std::string out;
    std::size_t from = 0;
    while (from < page.size()) {
        std::size_t end = page.find('\n', from);
        if (end == std::string_view::npos) end = page.size();
        std::string line(page.substr(from, end - from));
        from = end + 1;
        if (line == "@SYNOPSIS@") {
            out += roffSynopsis();
        } else if (line == "@OPTIONS@") {
            out += roffOptions(programEntry());
        } else if (line == "@COMMANDS@") {
            out += roffCommands();
        } else {
            for (std::size_t at; (at = line.find("@VERSION@")) != std::string::npos;)
                line.replace(at, 9, fullVersion());
            out += line + "\n";
        }
    }
    return out;
}

std::string bashCompletion() {
    std::vector<std::string> names;
    for (const Command* c : subcommands()) names.push_back(c->name);
    std::string out =
        "# bash completion for quorvale, written by quorvale_docgen from the command table\n"
        "# (src/cli/command_table.cpp); plain bash, no helpers of the bash-completion package.\n"
        "_quorvale_reply() {  # the words compgen gives for $cur, one a line, into COMPREPLY\n"
        "    mapfile -t COMPREPLY < <(compgen \"$@\" -- \"$cur\")\n"
        "}\n"
        "_quorvale() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    local command= options= plain=\n"
        "    if ((COMP_CWORD > 1)); then\n"
        "        case ${COMP_WORDS[1]} in\n"
        "            " +
        [&] {
            std::string s;
            for (const std::string& n : names) s += (s.empty() ? "" : " | ") + n;
            return s;
        }() +
        ") command=${COMP_WORDS[1]} ;;\n"
        "        esac\n"
        "    fi\n"
        "    # A value given as --option=value: one word, or three where bash breaks words at =.\n"
        "    if [[ $cur == --*=* ]]; then\n"
        "        prev=${cur%%=*}\n"
        "        cur=${cur#*=}\n"
        "    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
        "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
        "    elif [[ $cur == = ]] && ((COMP_CWORD > 0)); then\n"
        "        cur=\n"
        "    fi\n"
        "    case $command in\n";
    out += "    \"\")\n" + bashCase(programEntry()) + "        ;;\n";
    for (const Command* c : subcommands())
        out += "    " + c->name + ")\n" + bashCase(*c) + "        ;;\n";
    out +=
        "    esac\n"
        "    if [[ $cur == -* ]]; then\n"
        "        _quorvale_reply -W \"$options\"\n"
        "    elif [[ -z $command ]] && ((COMP_CWORD == 1)); then\n"
        "        _quorvale_reply -W \"" +
        joined(names) +
        " $options\"\n"
        "    elif [[ $plain == files ]]; then\n"
        "        _quorvale_reply -f\n"
        "    else\n"
        "        COMPREPLY=()\n"
        "    fi\n"
        "}\n"
        "complete -o filenames -F _quorvale quorvale\n";
    return out;
}

std::string zshCompletion() {
    std::vector<std::string> names;
    for (const Command* c : subcommands()) names.push_back(c->name);
    std::string alternatives;
    for (const std::string& n : names) alternatives += (alternatives.empty() ? "" : "|") + n;
    std::string out =
        "#compdef quorvale\n"
        "# zsh completion for quorvale, written by quorvale_docgen from the command table\n"
        "# (src/cli/command_table.cpp).\n"
        "_quorvale() {\n"
        "  if (( CURRENT > 2 )) && [[ ${words[2]} == (" +
        alternatives +
        ") ]]; then\n"
        "    local command=${words[2]}\n"
        "    shift words\n"
        "    (( CURRENT-- ))\n"
        "    case $command in\n";
    for (const Command* c : subcommands())
        out += "      " + c->name + ")\n        _arguments -s \\\n" + zshSpecs(*c, "          ") +
               "\n        ;;\n";
    out +=
        "    esac\n"
        "    return\n"
        "  fi\n"
        "  local -a commands=(\n";
    for (const Command* c : subcommands())
        out += "    '" + c->name + ":" + zshDescription(c->summary) + "'\n";
    out +=
        "  )\n"
        "  _arguments -s \\\n" +
        zshSpecs(programEntry(), "    ") +
        " \\\n"
        "    '1: :{_describe command commands}'\n"
        "}\n"
        "_quorvale \"$@\"\n";
    return out;
}

}  // namespace quorvale
