# zevo-measure in a container: Debian 12 with the package installed by apt and
# nothing to build with. Build it from the folder scripts/package.sh leaves the
# package in:
#   bash scripts/package.sh
#   podman build -f Containerfile -t zevo-measure build/deb    (or docker build)
#   podman run --rm -v "$PWD:/data:ro" zevo-measure --preset voice /data/deliverables
FROM docker.io/library/debian:12-slim

COPY zevo-loudness-meter_*.deb /tmp/

RUN export DEBIAN_FRONTEND=noninteractive \
    && apt-get update \
    && apt-get install -y --no-install-recommends /tmp/zevo-loudness-meter_*.deb \
    && rm -rf /var/lib/apt/lists/* /tmp/zevo-loudness-meter_*.deb \
    && useradd --create-home --uid 10001 --user-group zevo

# By number, so that a cluster can tell the image does not run as root (runAsNonRoot).
USER 10001:10001
WORKDIR /home/zevo
ENTRYPOINT ["zevo-measure"]
