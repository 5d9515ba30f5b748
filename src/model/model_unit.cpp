// placeholder of the model library
