FROM node:20-bookworm AS build
WORKDIR /app
COPY package*.json ./
RUN npm ci && npm run build
ENV NODE_ENV=production PORT=8080
EXPOSE 8080
CMD ["node", "dist/server.js"]
