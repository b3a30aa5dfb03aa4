CREATE TABLE [dbo].[MTPTE] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TE001] [char](4) NOT NULL,
	[TE002] [char](11) NOT NULL,
	[TE003] [char](4) NULL,
	[TE005] [varchar](20) NULL,
	[TE007] [char](1) NULL,
	[TE008] [char](1) NULL,
	[TE038] [char](8) NULL,
	[TE045] [char](1) NULL,
	CONSTRAINT [PK_MTPTE] PRIMARY KEY CLUSTERED ([TE001], [TE002]) ON [PRIMARY]
) ON [PRIMARY]
GO
