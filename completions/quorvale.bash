# bash completion for quorvale. Its options and their values are checked against
# `quorvale --help` and the manual page by tests/scripts/docs_agree.sh.
_quorvale() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    local options="--keys --snapshots --printer --sound --sound-wav --sound-log --clock
        --file --default-password --no-mouse --no-color --cursor-follows -h --help --version"

    # A value given as --option=value.
    if [[ $cur == --*=* ]]; then
        prev=${cur%%=*}
        cur=${cur#*=}
    fi
    case $prev in
        --keys | --snapshots | --printer | --sound-wav | --sound-log | --file)
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
        --sound)
            COMPREPLY=($(compgen -W "auto tones bell off" -- "$cur"))
            return
            ;;
        --clock | --default-password)
            COMPREPLY=()
            return
            ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
}
complete -o filenames -F _quorvale quorvale
