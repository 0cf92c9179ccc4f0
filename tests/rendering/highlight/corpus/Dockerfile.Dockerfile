FROM alpine:3.20
RUN apk add --no-cache curl # tools
ENTRYPOINT ["curl"]
