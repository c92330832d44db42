# Writes the manual page of varnisto-cli from the program's own help texts, so the two
# never differ: the top-level help, then each sub-command's.
#   cmake -DCLI=<varnisto-cli> -DOUT=<file.1> -DDATE=<YYYY-MM-DD> [-DEMULATOR=<runner>] -P ManPage.cmake
# EMULATOR (words joined by ",") runs a cross-built program, as CMake's cross-compiling emulator does.
string(REPLACE "," ";" EMULATOR "${EMULATOR}")
function(_run out_var)
  execute_process(COMMAND ${EMULATOR} ${CLI} ${ARGN} OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${CLI} ${ARGN} failed: ${_rc}")
  endif()
  set(${out_var} "${_out}" PARENT_SCOPE)
endfunction()

# Help text as roff lines shown as they stand (no filling, no hyphenation).
function(_roff out_var text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  set(${out_var} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

_run(_top --help)
_run(_version --version)
string(STRIP "${_version}" _version)
string(REGEX REPLACE "^varnisto-cli " "" _version "${_version}")

# The first line of the help is what the program does.
string(REGEX MATCH "^[^\n]*" _summary "${_top}")
string(REGEX REPLACE "\\.$" "" _summary "${_summary}")

# The names under "Subcommands:", one per line, indented.
string(REGEX MATCH "Subcommands:\n.*" _subs "${_top}")
string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" _names "${_subs}")

string(SUBSTRING "${_summary}" 0 1 _first)
string(SUBSTRING "${_summary}" 1 -1 _rest)
string(TOLOWER "${_first}" _first)
set(_what "${_first}${_rest}")
set(_man ".TH VARNISTO-CLI 1 \"${DATE}\" \"varnisto-cli ${_version}\" \"User Commands\"\n")
string(APPEND _man ".SH NAME\nvarnisto\\-cli \\- ${_what}\n")
string(APPEND _man ".SH SYNOPSIS\n.B varnisto\\-cli\n.RB [ \\-\\-help | \\-\\-version ]\n.br\n")
string(APPEND _man ".B varnisto\\-cli\n.I COMMAND\n.RB [ \\-\\-help ]\n.RI [ ARGUMENTS ]\n")
string(APPEND _man ".SH DESCRIPTION\n")
_roff(_t "${_top}")
string(APPEND _man "${_t}")
string(APPEND _man ".SH COMMANDS\n")
foreach(_n ${_names})
  string(STRIP "${_n}" _n)
  _run(_help ${_n} --help)
  string(REPLACE "-" "\\-" _bold "${_n}")
  string(APPEND _man ".SS ${_bold}\n")
  _roff(_t "${_help}")
  string(APPEND _man "${_t}")
endforeach()
string(APPEND _man ".SH EXIT STATUS\n0 when the command succeeded, a non-zero value otherwise.\n")
string(APPEND _man ".SH SEE ALSO\nThe user manual installed with the program: MANUAL/index.html beside it, or\n"
                   ".I /usr/share/varnisto/MANUAL/index.html\nfor an installed copy.\n")
file(WRITE ${OUT} "${_man}")
