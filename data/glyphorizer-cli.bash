# SPDX-License-Identifier: GPL-2.0-or-later
# bash completion for glyphorizer-cli
#
# The options come from the tool's own --help, read once per shell, so the
# list never falls behind the tool. The values of its options are put in at
# build time from the tool's table of options (data/FillOptionValues.cpp),
# the picture patterns from the table of picture types
# (data/FillPictureTypes.cpp).

_glyphorizer_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=""
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local IFS=$'\n'
    local values=""
    case $prev in
%OPTION_VALUES%    esac
    if [[ -n $values ]]; then
        # Names with blanks are offered quoted, so they stay one argument.
        local name
        COMPREPLY=()
        for name in $values; do
            [[ $name == "$cur"* ]] && COMPREPLY+=("$(printf '%q' "$name")")
        done
        return
    fi
    if [[ $cur == -* ]]; then
        if [[ -z ${_glyphorizer_cli_options-} ]]; then
            _glyphorizer_cli_options=$("${COMP_WORDS[0]}" --help 2>/dev/null |
                grep -oE -- '(^|[ ,])--?[A-Za-z0-9][A-Za-z0-9-]*' | tr -d ' ,' | sort -u)
        fi
        COMPREPLY=($(compgen -W "$_glyphorizer_cli_options" -- "$cur"))
        return
    fi
    # Folders, and files with a picture extension in any case.
    local path
    COMPREPLY=($(compgen -d -- "$cur"))
    for path in $(compgen -f -- "$cur"); do
        [[ -f $path ]] || continue
        case ${path,,} in
            %PICTURE_PATTERNS%) COMPREPLY+=("$path") ;;
        esac
    done
    compopt -o filenames 2>/dev/null
}
complete -F _glyphorizer_cli glyphorizer-cli
