# Routines the docs checks share; each check includes this file.

# The lines of a file as a list; the characters that a CMake list would read
# (";", "[", "]", "\") stand in as <sc>, <lb>, <rb>, <bs>.
function(read_lines path out)
  file(READ "${path}" text)
  string(REPLACE "\\" "<bs>" text "${text}")
  string(REPLACE ";" "<sc>" text "${text}")
  string(REPLACE "[" "<lb>" text "${text}")
  string(REPLACE "]" "<rb>" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
