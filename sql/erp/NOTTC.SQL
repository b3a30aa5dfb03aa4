CREATE TABLE [dbo].[NOTTC] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TC001] [varchar](20) NOT NULL,
	[TC003] [numeric](20, 6) NULL,
	[TC012] [char](1) NULL,
	[TC013] [varchar](10) NULL,
	[TC017] [char](4) NULL,
	[TC018] [char](11) NULL,
	[TC019] [char](4) NULL,
	[TC025] [varchar](20) NULL,
	[TC026] [nvarchar](60) NULL,
	[TC027] [numeric](8, 4) NULL,
	CONSTRAINT [PK_NOTTC] PRIMARY KEY CLUSTERED ([TC001]) ON [PRIMARY]
) ON [PRIMARY]
GO
