# Writes what the manual page and the bash completion of vindrel-cli take
# from the program's own help, so that neither can drift from it:
#   cmake -DCLI=<vindrel-cli> -DINCLUDE=<help2man include> -DCOMPLETION=<file> -P CliManual.cmake

function(cli_help out)
  execute_process(COMMAND ${CLI} ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLI} ${ARGN} --help failed (${status})")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Lines of text as roff that is not filled: a backslash and a leading dot or
# apostrophe would be read as requests.
function(roff_lines out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

cli_help(overview)
# "  scan      Finds ..." under "Commands:".
string(REGEX MATCH "\nCommands:\n(  [a-z]+ [^\n]*\n)+" block "${overview}")
string(REGEX MATCHALL "\n  [a-z]+ " names "${block}")
set(commands "")
foreach(n ${names})
  string(STRIP "${n}" n)
  list(APPEND commands ${n})
endforeach()
if(NOT commands)
  message(FATAL_ERROR "no commands in the output of ${CLI} --help")
endif()

# The NAME line: the description under the usage line, up to its empty line.
string(REGEX MATCH "^[^\n]*\n(([^\n]+\n)+)" intro "${overview}")
string(REPLACE "\n" " " intro "${CMAKE_MATCH_1}")
string(STRIP "${intro}" intro)
roff_lines(intro "${intro}")
set(manual "[NAME]\nvindrel\\-cli \\- ${intro}\n\n[COMMANDS]\n")
set(cases "")
foreach(c ${commands})
  cli_help(help ${c})
  roff_lines(roff "${help}")
  string(APPEND manual ".SS \"vindrel\\-cli ${c}\"\n.nf\n${roff}.fi\n")
  # Option lines: "  --name ARG   text" or "  --name   text".
  string(REGEX MATCHALL "\n  --[a-z-]+( [A-Z]+)?" found "\n${help}")
  set(options "")
  set(files "")
  set(folders "")
  foreach(o ${found})
    string(STRIP "${o}" o)
    string(REGEX REPLACE " .*" "" name "${o}")
    list(APPEND options ${name})
    if(o MATCHES " (FILE|PATH)$")
      list(APPEND files ${name})
    elseif(o MATCHES " DIR$")
      list(APPEND folders ${name})
    endif()
  endforeach()
  list(JOIN options " " options)
  string(APPEND cases "    ${c}) options=\"${options}\"")
  if(files)
    list(JOIN files "|" files)
    string(APPEND cases "; fileopts=\"${files}\"")
  endif()
  if(folders)
    list(JOIN folders "|" folders)
    string(APPEND cases "; diropts=\"${folders}\"")
  endif()
  string(APPEND cases " ;;\n")
endforeach()
file(WRITE ${INCLUDE} "${manual}")

list(JOIN commands " " words)
file(WRITE ${COMPLETION} "# bash completion of vindrel-cli, made from its --help when it was built.
_vindrel_cli() {
  local cur=\${COMP_WORDS[COMP_CWORD]} prev=\${COMP_WORDS[COMP_CWORD-1]}
  if [ \"\$COMP_CWORD\" -eq 1 ]; then
    mapfile -t COMPREPLY < <(compgen -W \"${words} help --help --version\" -- \"\$cur\")
    return
  fi
  if [ \"\${COMP_WORDS[1]}\" = help ]; then
    [ \"\$COMP_CWORD\" -eq 2 ] && mapfile -t COMPREPLY < <(compgen -W \"${words}\" -- \"\$cur\")
    return
  fi
  local options=\"\" fileopts=\"\" diropts=\"\"
  case \${COMP_WORDS[1]} in
${cases}    *) return ;;
  esac
  if [ -n \"\$fileopts\" ] && [[ \"|\$fileopts|\" == *\"|\$prev|\"* ]]; then
    mapfile -t COMPREPLY < <(compgen -f -- \"\$cur\")
  elif [ -n \"\$diropts\" ] && [[ \"|\$diropts|\" == *\"|\$prev|\"* ]]; then
    mapfile -t COMPREPLY < <(compgen -d -- \"\$cur\")
  elif [[ \"\$cur\" == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W \"\$options\" -- \"\$cur\")
  fi
}
complete -o filenames -F _vindrel_cli vindrel-cli
")
