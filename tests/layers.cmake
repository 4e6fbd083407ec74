# The layering: a wrong-way call fails to link and a wrong-way include fails the include check;
# the pictures of docs/ARCHITECTURE.md are what the build's targets and the frame driver give.
add_test(NAME layers_enforced COMMAND ${CMAKE_SOURCE_DIR}/tests/layers/layers_test.sh)
add_test(NAME architecture_pictures_current
         COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/draw_architecture.py --check)
