# The two commands of the README, and a few more. CMake does the building.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
DEB_BUILD  ?= build-deb
FUZZ_CXX   ?= clang++-14
FUZZ_RUNS  ?= 20000
FUZZ_CI_RUNS ?= 3000
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN  := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
# Compiler warnings are errors in the trees configured here, as in CI; with a compiler
# newer than CI's, `make AM_WERROR=OFF` in a fresh tree builds despite its new warnings.
AM_WERROR  ?= ON

.PHONY: all deps configure build run run-proj test unit e2e asan fuzz bench clean

all: build

deps:
	@scripts/install_deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAM_WERROR=$(AM_WERROR)

configure: $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Open the viewer on the bundled sample art.
run: build
	@scripts/run_viewer $(BUILD)

# Start am-proj in a fresh copy of its screen files inside the build tree.
run-proj: build
	@am-proj/run_proj.sh $(BUILD)

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAM_SANITIZE=ON \
	  -DAM_WERROR=$(AM_WERROR)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600
	@$(MAKE) --no-print-directory asan
	@$(MAKE) --no-print-directory fuzz FUZZ_RUNS=$(FUZZ_CI_RUNS)

# The unit tests once more under AddressSanitizer and UndefinedBehaviorSanitizer, in a
# tree of their own (the end-to-end tests run once, above).
asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target unit_tests
	cd $(ASAN_BUILD) && UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 -E '^e2e_'

$(FUZZ_BUILD)/CMakeCache.txt: | deps
	cmake -S fuzz -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) \
	  -DAM_WERROR=$(AM_WERROR)

# The fuzz targets (clang, libFuzzer), each run FUZZ_RUNS times; a long run is
# `make fuzz FUZZ_RUNS=10000000`.
fuzz: $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run_fuzz $(FUZZ_BUILD) $(FUZZ_RUNS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done
	@echo "== bench/am_render_vs_ansilove.sh"; bench/am_render_vs_ansilove.sh $(BUILD)
	@echo "== bench/am_render_pack_vs_files.sh"; bench/am_render_pack_vs_files.sh $(BUILD)
	@echo "== bench/am_render_info.sh"; bench/am_render_info.sh $(BUILD)
	@echo "== bench/am_render_ice.sh"; bench/am_render_ice.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD)

# ---- Installing, and the pictures of the README ------------------------------------------

PREFIX ?= /usr/local
MANIFEST = $(BUILD)/install_manifest.txt

.PHONY: install uninstall deb screenshots terminal-screenshots

# The three programs in PREFIX/bin, the sample art and am-proj's screen files in
# PREFIX/share/am-kit, the manual pages in PREFIX/share/man/man1.
install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes exactly the files the last make install wrote (CMake lists them in the build
# tree's install_manifest.txt), then the folders of share/am-kit that are left empty.
uninstall:
	@m='$(MANIFEST)'; \
	[ -f "$$m" ] || { echo "uninstall: no $$m: nothing was installed from $(BUILD)" >&2; exit 1; }; \
	kit=; \
	while IFS= read -r f || [ -n "$$f" ]; do \
	  [ -n "$$f" ] || continue; \
	  if [ -e "$$f" ] || [ -L "$$f" ]; then rm -f -- "$$f" && echo "removed $$f"; fi; \
	  case "$$f" in */am-kit/*) kit="$${f%%/am-kit/*}/am-kit";; esac; \
	done < "$$m"; \
	if [ -n "$$kit" ] && [ -d "$$kit" ]; then find "$$kit" -depth -type d -empty -delete; fi; \
	rm -f -- "$$m"

# The Debian package, am-kit_VERSION_ARCH.deb in this folder: a tree of its own built with
# Debian's compiler and linker flags (hardened, bind now) and warnings as errors, as CI
# builds, packed by CPack.
$(DEB_BUILD)/CMakeCache.txt: | deps
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	CXXFLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	cmake -S . -B $(DEB_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DAM_WERROR=$(AM_WERROR)

deb: $(DEB_BUILD)/CMakeCache.txt
	cmake --build $(DEB_BUILD) -j $(JOBS)
	rm -f $(DEB_BUILD)/am-kit_*.deb
	cd $(DEB_BUILD) && cpack -G DEB
	rm -f am-kit_*.deb
	mv $(DEB_BUILD)/am-kit_*.deb .
	@ls am-kit_*.deb

# docs/screens/*.png: amview and am-proj on the headless screen with key scripts.
screenshots: build
	$(BUILD)/tools/am-shot --art art --screens am-proj docs/screens
	scripts/make_ice_sample.py $(BUILD)/ice-sample.ans
	$(BUILD)/am-render/am-render --png docs/screens/ice-off.png --ice=off $(BUILD)/ice-sample.ans
	$(BUILD)/am-render/am-render --png docs/screens/ice-auto.png --ice=auto $(BUILD)/ice-sample.ans

# docs/screens/terminal_images.png: the viewer in kitty on a virtual X server, as text and
# as an image, side by side.
terminal-screenshots: build
	scripts/terminal_pictures.sh $(BUILD)
