# Runs test programs that cannot do their work: each must end by failing (or
# passing), never by a signal or the time limit.
#   -DPROGRAMS=<program>|...   run where no scratch folder can be made
#                              (PD_TEST_TMP and TMPDIR name a path below a file)
#   -DCUT_PROGRAMS=<program>|... run again with every file they write cut at
#                              1 KB (the file size limit, its signal ignored:
#                              writes fail as on a full disk)
string(RANDOM LENGTH 8 tag)
set(dir "$ENV{PD_TEST_TMP}/fail_cleanly_${tag}")
file(MAKE_DIRECTORY "${dir}")
file(WRITE "${dir}/file" "")
set(bad "")

# run(<how> <command>...): the program's end, checked.
function(run how)
  list(GET ARGN -1 program)
  get_filename_component(name "${program}" NAME)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 300)
  if(rc MATCHES "^(0|1|77)$")
    message(STATUS "${name} (${how}): exit ${rc}")
  else()
    string(LENGTH "${out}" length)
    if(length GREATER 3000)
      math(EXPR from "${length} - 3000")
      string(SUBSTRING "${out}" ${from} -1 out)
    endif()
    message("${name} (${how}) ended by \"${rc}\"; the end of its output:\n${out}")
    set(bad "${bad}  ${name} (${how}): ${rc}\n" PARENT_SCOPE)
  endif()
endfunction()

string(REPLACE "|" ";" programs "${PROGRAMS}")
set(ENV{PD_TEST_TMP} "${dir}/file/tmp")
set(ENV{TMPDIR} "${dir}/file/tmp")
foreach(program IN LISTS programs)
  run("no scratch folder" "${program}")
endforeach()

string(REPLACE "|" ";" programs "${CUT_PROGRAMS}")
foreach(program IN LISTS programs)
  get_filename_component(name "${program}" NAME)
  file(MAKE_DIRECTORY "${dir}/${name}")
  set(ENV{PD_TEST_TMP} "${dir}/${name}")
  set(ENV{TMPDIR} "${dir}/${name}")
  # Lines, not ';': the command passes through a list.
  run("files cut at 1 KB" sh -c [=[trap '' XFSZ
ulimit -f 2
exec "$0"]=] "${program}")
endforeach()

file(REMOVE_RECURSE "${dir}")
if(bad)
  message(FATAL_ERROR "Test programs that ended otherwise than by failing or passing:\n${bad}")
endif()
