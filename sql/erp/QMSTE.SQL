CREATE TABLE [dbo].[QMSTE] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TE001] [char](4) NOT NULL,
	[TE002] [char](11) NOT NULL,
	[TE003] [char](4) NOT NULL,
	[TE004] [varchar](10) NOT NULL,
	CONSTRAINT [PK_QMSTE] PRIMARY KEY CLUSTERED ([TE001], [TE002], [TE003], [TE004]) ON [PRIMARY]
) ON [PRIMARY]
GO
