# Run by CTest (in script mode) before it runs a test program's tests: lists
# the program's GoogleTest tests and writes the CTest tests that run them:
# a batch of whole GoogleTest suites to a process, each suite's tests one
# after another.
#
# Batches instead of one process per test, or per suite: a sanitized test
# program spends about half a CPU-second starting (the sanitizers register
# every global and fill their shadow memory), which per test was half of the
# whole test run's time on two cores, and per suite still a quarter. A
# suite's tests share their fixture, so they are run together anyway when a
# developer runs the suite.
#
# Inputs (set by the including file): exe (the test program), out (the file
# to write), label (the CTest label), workdir (the working directory),
# per_test (true: one CTest test per GoogleTest test instead),
# waiting_suites (suites that mostly wait: each a batch of its own, started
# early; tests/CMakeLists.txt).
#
# When CTest runs with OSTREL_TEST_SHUFFLE_SEED set in its environment, the
# written file gives a program without PER_TEST shuffled runs instead: its
# tests in a few shards (GoogleTest's, each shard taking every Nth test, so
# that each mixes all suites), each shard one process that runs its tests in
# the order GoogleTest shuffles from that seed. A test that leans on what
# another left (or on a test before it in its suite) then shows at once,
# and the same seed always gives the same order.

# A program that is not built, or does not list its tests, is one failing
# test of its own (`<label>/NotListed`, which runs the listing again and
# shows why it failed), so that CTest still lists and runs the tests of
# every program that is built (`ctest -R layering` after building only what
# that test needs). The marker file has the listing tried again at the next
# CTest run, even if the program has not changed.
function(ostrel_write_unlisted why)
  file(WRITE "${out}"
    "add_test([==[${label}/NotListed]==] ${run} --gtest_list_tests)\n"
    "set_tests_properties([==[${label}/NotListed]==] PROPERTIES LABELS [==[${label}]==] "
    "WORKING_DIRECTORY [==[${workdir}]==])\n")
  file(WRITE "${out}.unlisted" "${why}\n")
endfunction()

# In a cross build (emulator: CMAKE_CROSSCOMPILING_EMULATOR, qemu-user) each
# test program runs under the emulator, and is told its name: a program the
# test starts (the receiver emulator, the test program again) runs under it
# too (tests/support/foreign_program.h).
set(run "[==[${exe}]==]")
set(run_environment "")
if(emulator)
  set(run "[==[${emulator}]==] ${run}")
  set(run_environment "OSTREL_TEST_EMULATOR=${emulator}")
endif()

if(NOT EXISTS "${exe}")
  ostrel_write_unlisted("not built")
  return()
endif()
execute_process(COMMAND ${emulator} "${exe}" --gtest_list_tests
                WORKING_DIRECTORY "${workdir}"
                RESULT_VARIABLE list_rc
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE list_err
                TIMEOUT 120)
if(NOT list_rc EQUAL 0)
  string(REPLACE "\n" "\n  " list_err "${list_err}")
  message(WARNING "${exe} --gtest_list_tests failed (${list_rc}):\n  ${list_err}")
  ostrel_write_unlisted("listing failed (${list_rc})")
  return()
endif()
file(REMOVE "${out}.unlisted")

# The listing: a suite's line ("Suite." or "Prefix/Suite.  # TypeParam = ...")
# is followed by its tests' lines, each indented by two spaces.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(current "")
foreach(line IN LISTS lines)
  if(line MATCHES "^  ")
    if(current AND NOT line MATCHES "^  DISABLED_")
      math(EXPR count_${current_id} "${count_${current_id}} + 1")
      string(REGEX REPLACE "#.*" "" test "${line}")
      string(STRIP "${test}" test)
      list(APPEND tests_${current_id} "${test}")
    endif()
    continue()
  endif()
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(NOT line MATCHES "\\.$")
    set(current "")
    continue()
  endif()
  string(REGEX REPLACE "\\.$" "" current "${line}")
  string(MAKE_C_IDENTIFIER "${current}" current_id)
  list(APPEND suites "${current}")
  set(count_${current_id} 0)
  set(tests_${current_id} "")
endforeach()

# The suites of a program run a batch of whole suites to a process, in the
# program's order: a batch takes suites until it holds batch_tests tests
# or more. A process for every suite spent more processor time
# starting (some 600 processes, half a second each) than many suites spend
# testing; a suite still runs its tests one after another, after the suites
# before it in its batch.
set(batch_tests 100)
set(script "")
set(total 0)
set(batch "")
set(waiting FALSE)
set(batch_count 0)
function(ostrel_write_batch)
  if(NOT batch)
    return()
  endif()
  list(GET batch 0 first)
  list(LENGTH batch suites_in_batch)
  if(suites_in_batch EQUAL 1)
    set(test_name "${label}/${first}")
  else()
    list(GET batch -1 last)
    set(test_name "${label}/${first}..${last}")
  endif()
  list(TRANSFORM batch APPEND ".*")
  list(JOIN batch ":" filter)
  # A batch runs its tests one after another: its time limit grows with
  # them (CTest's default limit stands for one test), and a longer batch
  # starts earlier.
  math(EXPR timeout "300 + 20 * ${batch_count}")
  if(timeout GREATER 1200)
    set(timeout 1200)
  endif()
  set(cost ${batch_count})
  if(waiting)
    set(cost ${waiting_cost})
  endif()
  string(APPEND script
    "add_test([==[${test_name}]==] ${run} [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${test_name}]==] PROPERTIES LABELS [==[${label}]==] "
    "WORKING_DIRECTORY [==[${workdir}]==] TIMEOUT ${timeout} COST ${cost} "
    "ENVIRONMENT [==[${run_environment}]==])\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()
# A suite that mostly waits is a batch alone, started before the whole-program
# tests (cost 1000) and the batches that compute.
set(waiting_cost 1500)
set(has_waiting FALSE)
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" id)
  if(suite MATCHES "^DISABLED_" OR count_${id} EQUAL 0)
    continue()
  endif()
  if(per_test)
    # Tests that run the whole program mostly wait for it: one process each,
    # started first, so that they overlap with the suites that compute.
    foreach(test IN LISTS tests_${id})
      set(test_name "${label}/${suite}.${test}")
      string(APPEND script
        "add_test([==[${test_name}]==] ${run} [==[--gtest_filter=${suite}.${test}]==])\n"
        "set_tests_properties([==[${test_name}]==] PROPERTIES LABELS [==[${label}]==] "
        "WORKING_DIRECTORY [==[${workdir}]==] COST 1000 ENVIRONMENT [==[${run_environment}]==])\n")
    endforeach()
    continue()
  endif()
  math(EXPR total "${total} + ${count_${id}}")
  list(FIND waiting_suites "${suite}" waiting_at)  # (CTest's script mode knows no IN_LIST)
  if(NOT waiting_at EQUAL -1)
    set(has_waiting TRUE)
    set(held "${batch}")
    set(held_count ${batch_count})
    set(batch "${suite}")
    set(batch_count ${count_${id}})
    set(waiting TRUE)
    ostrel_write_batch()
    set(waiting FALSE)
    set(batch "${held}")
    set(batch_count ${held_count})
    continue()
  endif()
  list(APPEND batch "${suite}")
  math(EXPR batch_count "${batch_count} + ${count_${id}}")
  if(batch_count GREATER_EQUAL batch_tests)
    ostrel_write_batch()
    set(batch "")
    set(batch_count 0)
  endif()
endforeach()
ostrel_write_batch()

# The shuffled runs: a shard for every 150 tests or part of it, each with
# the batches' time limit for its share. Shards of a program run at once: a
# program whose tests mostly wait for a serial line (the links' suite) would
# otherwise be the run's longest process by far.
if(NOT per_test AND total GREATER 0)
  math(EXPR shards "(${total} + 149) / 150")
  math(EXPR share "(${total} + ${shards} - 1) / ${shards}")
  math(EXPR timeout "300 + 20 * ${share}")
  if(timeout GREATER 1200)
    set(timeout 1200)
  endif()
  set(shuffled "")
  # The shards of a program with suites that wait each hold some of them:
  # they start first too.
  set(cost ${share})
  if(has_waiting)
    set(cost ${waiting_cost})
  endif()
  math(EXPR last "${shards} - 1")
  foreach(shard RANGE ${last})
    set(test_name "${label}/Shuffled.${shard}")
    string(APPEND shuffled
      "  add_test([==[${test_name}]==] ${run} --gtest_shuffle \"--gtest_random_seed=\$ENV{OSTREL_TEST_SHUFFLE_SEED}\")\n"
      "  set_tests_properties([==[${test_name}]==] PROPERTIES LABELS [==[${label}]==] "
      "WORKING_DIRECTORY [==[${workdir}]==] TIMEOUT ${timeout} COST ${cost} "
      "ENVIRONMENT [==[GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard};${run_environment}]==])\n")
  endforeach()
  set(script "if(\"\$ENV{OSTREL_TEST_SHUFFLE_SEED}\" STREQUAL \"\")\n${script}else()\n${shuffled}endif()\n")
endif()
file(WRITE "${out}" "${script}")
