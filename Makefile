# Tallomat: the two commands are `make test` and `make run`; both install what is missing.
BUILD ?= build
JOBS ?= $(shell nproc)
SESSION = tools/wine-session.sh

.PHONY: all deps configure build test crash-sweep test-kill release run run-setup bench screenshots \
    format clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Every test run starts from a clean copy of a prefix made once.
$(BUILD)/wine-template/system.reg: | configure
	@TALLOMAT_XVFB=1 $(SESSION) $(BUILD)/wine-template 640x480x24 -- true

test: build $(BUILD)/wine-template/system.reg
	@rm -rf $(BUILD)/wine-test && cp -a $(BUILD)/wine-template $(BUILD)/wine-test
	@TALLOMAT_XVFB=1 TALLOMAT_HEAP_CHECK=1 $(SESSION) $(BUILD)/wine-test 1024x768x24 -- \
	    ctest --test-dir $(BUILD) --output-on-failure --timeout 600 -j 2

# The object store's power-cut test over every crash state it knows, not only a sample.
crash-sweep: build $(BUILD)/wine-template/system.reg
	@rm -rf $(BUILD)/wine-crash && cp -a $(BUILD)/wine-template $(BUILD)/wine-crash
	@TALLOMAT_CRASH_SWEEP=1 TALLOMAT_XVFB=1 $(SESSION) $(BUILD)/wine-crash 1024x768x24 -- \
	    ctest --test-dir $(BUILD) -R counters_crash_test --output-on-failure -V

# Every kill point of setup's kill test (make test runs a sample of them).
test-kill: build $(BUILD)/wine-template/system.reg
	@rm -rf $(BUILD)/wine-kill && cp -a $(BUILD)/wine-template $(BUILD)/wine-kill
	@TALLOMAT_XVFB=1 TALLOMAT_KILL_SWEEP=full $(SESSION) $(BUILD)/wine-kill 1024x768x24 -- \
	    ctest --test-dir $(BUILD) --output-on-failure --timeout 1800 -R installer_kill_test -V

# The package a user downloads, with setup.exe and Unsetup.exe built for 32-bit Windows
# (warnings as errors), in build/release/Tallomat and build/release/Tallomat.zip.
release: build
	@[ -f $(BUILD)/i686/CMakeCache.txt ] || cmake -S . -B $(BUILD)/i686 \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_CXX_FLAGS=-Werror
	@cmake --build $(BUILD)/i686 -j $(JOBS) --target setup unsetup
	@tools/make-package.sh $(BUILD) $(BUILD)/release/Tallomat $(BUILD)/i686/bin
	@cd $(BUILD)/release && rm -f Tallomat.zip && zip -q -r Tallomat.zip Tallomat

run: build $(BUILD)/wine-template/system.reg
	@[ -d $(BUILD)/wine-run ] || cp -a $(BUILD)/wine-template $(BUILD)/wine-run
	@$(SESSION) $(BUILD)/wine-run 240x320x16 -- tools/run-device.sh $(BUILD)

# setup.exe on the sample package, in a fresh prefix where the ActiveSync stand-ins are set up.
run-setup: build $(BUILD)/wine-template/system.reg
	@rm -rf $(BUILD)/wine-setup && cp -a $(BUILD)/wine-template $(BUILD)/wine-setup
	@$(SESSION) $(BUILD)/wine-setup 1024x768x24 -- tools/run-setup.sh $(BUILD)

bench: build $(BUILD)/wine-template/system.reg
	@rm -rf $(BUILD)/wine-bench && cp -a $(BUILD)/wine-template $(BUILD)/wine-bench
	@TALLOMAT_XVFB=1 $(SESSION) $(BUILD)/wine-bench 1024x768x24 -- tools/run-benches.sh $(BUILD)

# The README's pictures of the views, made on a 240 x 320 screen at 16-bit colour.
screenshots: build $(BUILD)/wine-template/system.reg
	@rm -rf $(BUILD)/wine-shots && cp -a $(BUILD)/wine-template $(BUILD)/wine-shots
	@TALLOMAT_XVFB=1 $(SESSION) $(BUILD)/wine-shots 240x320x16 -- tools/view-screenshots.sh $(BUILD)
	@rm -rf $(BUILD)/wine-shots && cp -a $(BUILD)/wine-template $(BUILD)/wine-shots
	@TALLOMAT_XVFB=1 $(SESSION) $(BUILD)/wine-shots 240x320x16 -- tools/dialog-screenshots.sh $(BUILD)

# The house style of .clang-format over every C++ source and header.
format:
	@command -v clang-format >/dev/null || apt-get install -y -q clang-format
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
