/* 郵遞區號: the areas of the demo's addresses, for the address dialog */
INSERT INTO SYSZIPCODE (ZIPCODE,CITY,AREA,ROAD,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('100','台北市','中正區','重慶南路一段','DEMO','ADMIN','{TODAY}',1),
       ('104','台北市','中山區','南京東路二段','DEMO','ADMIN','{TODAY}',1),
       ('106','台北市','大安區','忠孝東路四段','DEMO','ADMIN','{TODAY}',1),
       ('403','台中市','西區','民權路','DEMO','ADMIN','{TODAY}',1)
GO
