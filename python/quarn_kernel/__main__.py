from ipykernel.kernelapp import IPKernelApp

from .kernel import QuarnKernel

IPKernelApp.launch_instance(kernel_class=QuarnKernel)
