CREATE TABLE [dbo].[NOTXA] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[XA001] [varchar](10) NOT NULL,
	[XA002] [char](4) NOT NULL,
	[XA004] [numeric](20, 6) NULL,
	[XA006] [varchar](20) NOT NULL,
	[XA007] [varchar](4) NOT NULL,
	CONSTRAINT [PK_NOTXA] PRIMARY KEY CLUSTERED ([XA001], [XA002], [XA006], [XA007]) ON [PRIMARY]
) ON [PRIMARY]
GO
