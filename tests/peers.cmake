# Tests that need a real peer. Each starts or finds its peer itself; the test
# command (test.sh) makes sure the CUPS scheduler and its "PDF" queue exist.
waga_add_test(NAME peer_print SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/peer_print.cpp
              LIBS waga_test_support LABELS cups)
waga_add_test(NAME peer_ticket_serial SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/peer_ticket_serial.cpp
              LIBS waga_test_support LABELS serial)
