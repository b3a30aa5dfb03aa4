CREATE TABLE [dbo].[INVME] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[ME001] [varchar](40) NOT NULL,
	[ME002] [varchar](20) NOT NULL,
	[ME003] [char](8) NULL,
	[ME004] [char](8) NULL,
	[ME005] [char](4) NULL,
	[ME006] [char](11) NULL,
	[ME007] [char](1) NULL,
	[ME008] [char](1) NULL,
	[ME009] [varchar](20) NULL,
	[ME010] [varchar](20) NULL,
	CONSTRAINT [PK_INVME] PRIMARY KEY CLUSTERED ([ME001], [ME002]) ON [PRIMARY]
) ON [PRIMARY]
GO
