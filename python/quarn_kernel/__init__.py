"""The Quarn kernel for Jupyter: run `scripts/install-kernel.sh` to install its kernelspec."""
