# SPDX-License-Identifier: GPL-2.0-or-later
# bash completion for glyphorizer-cli
#
# The options come from the tool's own --help, read once per shell, so the
# list never falls behind the tool; the values of options that take a name are
# listed here. The picture patterns and the output formats are put in at build
# time from the table of picture types and the table of formats
# (data/FillPictureTypes.cpp).

_glyphorizer_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=""
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local IFS=$'\n'
    local values=""
    case $prev in
        --font) values=$'Current Font & Style\nCourier\nCourier New\nFixedsys\nLucida Console\nTerminal' ;;
        --style) values=$'Regular\nItalic\nBold\nBold Italic' ;;
        --style2) values=$'Regular\nStrikeout\nUnderline\nBoth' ;;
        --font-color) values=$'Black\nWhite\nMap To Source\nRandomize' ;;
        --back-color) values=$'White\nBlack\nMap To Source\nRandom Canvas\nRandom Brush' ;;
        -f | --format) values=$'%OUTPUT_FORMATS%' ;;
        --pixel-format) values=$'4\n8\n24' ;;
        --color-depth) values=$'24\n256\n16' ;;
        --name) values=$'Original\nNumbered' ;;
        --preset) values=$'default\nlong\nshort\nblocks' ;;
        -o | --output)
            COMPREPLY=($(compgen -f -- "$cur"))
            compopt -o filenames 2>/dev/null
            return ;;
        -w | --letters-per-row | -r | --height-ratio | -c | --charset | --size | --seed | -q | --quality | \
            --prefix | --masks | -j | --jobs | --brightness | --contrast | --gamma)
            COMPREPLY=()
            return ;;
    esac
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
